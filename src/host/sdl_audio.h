// The speaker on the sound card: the synthesised wave queued to an SDL audio device, a few
// tens of milliseconds ahead of the ear. Owned by the window host, which feeds it the
// speaker's changes and tops the queue up in its waits.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/speaker_synth.h"

namespace host {

class SdlAudio {
  public:
    // Opens the default output device (512-frame buffer, 1024 when that is refused). Returns
    // null with a message when there is no sound; the game then plays silently.
    static std::unique_ptr<SdlAudio> open(bool speaker_filter, int volume, std::string& error);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // The speaker changed at game time t_us (divisor 0 = off).
    void change(int64_t t_us, uint16_t divisor) { synth_.change(t_us, divisor); }

    // Renders the wave up to game time t_us and queues it, keeping the queue between a few
    // milliseconds and the latency limit: a long stall drops what is late, an empty queue is
    // first padded with a cushion of silence.
    void fill(int64_t t_us);

    // What waits in the queue, in milliseconds.
    int queued_ms() const;
    int device_buffer_frames() const { return buffer_frames_; }

  private:
    SdlAudio(SDL_AudioDeviceID device, int rate, int buffer_frames, bool filter, int volume);

    SDL_AudioDeviceID device_;
    int rate_;
    int buffer_frames_;
    SpeakerSynth synth_;
    std::vector<int16_t> chunk_;
};

}  // namespace host
