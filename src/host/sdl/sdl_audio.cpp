#include "host/sdl/sdl_audio.h"

#include "host/sdl/pacer.h"

namespace host {

namespace {

constexpr int kRate = 48000;

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(bool speaker_filter, int volume, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    for (int frames : {512, 1024}) {
        SDL_AudioSpec want{}, have{};
        want.freq = kRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = static_cast<Uint16>(frames);
        want.callback = &SdlAudio::pull;
        want.userdata = audio.get();
        // SDL converts to what the device wants, so the synth always makes 48 kHz mono.
        SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (dev == 0) {
            error = SDL_GetError();
            continue;
        }
        // The device opens paused: its thread asks for nothing before the stream is there.
        audio->device_ = dev;
        audio->buffer_frames_ = have.samples;
        audio->stream_ = std::make_unique<AudioStream>(kRate, have.samples, speaker_filter, volume);
        SDL_PauseAudioDevice(dev, 0);
        return audio;
    }
    audio.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
}

SdlAudio::~SdlAudio() {
    if (device_ == 0) return;       // never opened
    SDL_CloseAudioDevice(device_);  // stops the device's thread before the stream goes
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::clock(int64_t machine_us, bool running) {
    stream_->clock(machine_us, monotonic_us(), running);
}

void SDLCALL SdlAudio::pull(void* self, Uint8* bytes, int length) {
    static_cast<SdlAudio*>(self)->stream_->pull(reinterpret_cast<int16_t*>(bytes), length / 2,
                                                monotonic_us());
}

}  // namespace host
