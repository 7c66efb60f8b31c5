#include "host/sdl_audio.h"

#include <algorithm>

namespace host {

namespace {

constexpr int kRate = 48000;
constexpr int kMaxLatencyMs = 40;  // queue plus the device's own buffer
constexpr int kCushionMs = 15;     // what an empty queue is padded to

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(bool speaker_filter, int volume, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    for (int frames : {512, 1024}) {
        SDL_AudioSpec want{}, have{};
        want.freq = kRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = static_cast<Uint16>(frames);
        want.callback = nullptr;  // queued
        // SDL converts to what the device wants, so the synth always makes 48 kHz mono.
        SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (dev == 0) {
            error = SDL_GetError();
            continue;
        }
        SDL_PauseAudioDevice(dev, 0);
        return std::unique_ptr<SdlAudio>(
            new SdlAudio(dev, kRate, have.samples, speaker_filter, volume));
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
}

SdlAudio::SdlAudio(SDL_AudioDeviceID device, int rate, int buffer_frames, bool filter, int volume)
    : device_(device), rate_(rate), buffer_frames_(buffer_frames), synth_(rate, filter, volume) {}

SdlAudio::~SdlAudio() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudio::queued_ms() const {
    return static_cast<int>(SDL_GetQueuedAudioSize(device_) / 2 * 1000 / rate_);
}

void SdlAudio::fill(int64_t t_us) {
    chunk_.clear();
    synth_.render_until(t_us, chunk_);
    if (chunk_.empty()) return;
    int64_t queued = SDL_GetQueuedAudioSize(device_) / 2;
    int64_t limit =
        std::max<int64_t>(int64_t{kMaxLatencyMs} * rate_ / 1000 - buffer_frames_, rate_ / 200);
    int64_t cushion = std::min<int64_t>(int64_t{kCushionMs} * rate_ / 1000, limit);
    size_t skip = 0;
    if (queued + static_cast<int64_t>(chunk_.size()) > limit) {
        // Behind the ear: what is late is dropped so the sound stays with the picture.
        int64_t keep = std::max<int64_t>(cushion - queued, 0);
        skip = chunk_.size() - static_cast<size_t>(std::min<int64_t>(keep, chunk_.size()));
    } else if (queued == 0) {
        // The cushion holds the wave's first level, so the restart does not click.
        std::vector<int16_t> pad(static_cast<size_t>(cushion), chunk_.front());
        SDL_QueueAudio(device_, pad.data(), static_cast<Uint32>(pad.size() * 2));
    }
    if (skip < chunk_.size())
        SDL_QueueAudio(device_, chunk_.data() + skip,
                       static_cast<Uint32>((chunk_.size() - skip) * 2));
}

}  // namespace host
