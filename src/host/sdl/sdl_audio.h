// The speaker on the sound card: an SDL audio device whose own thread pulls the synthesised
// wave from an AudioStream whenever it needs more. Owned by the window host, which hands in the
// speaker's changes and where the machine's clock stands; nothing the game thread does (a slow
// picture, a stall) can leave the device without sound.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/sdl/audio_stream.h"

namespace host {

class SdlAudio {
  public:
    // Opens the default output device (512-frame buffer, 1024 when that is refused). Returns
    // null with a message when there is no sound; the game then plays silently.
    static std::unique_ptr<SdlAudio> open(bool speaker_filter, int volume, std::string& error);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // The speaker changed at machine time t_us (divisor 0 = off).
    void change(int64_t t_us, uint16_t divisor) { stream_->change(t_us, divisor); }
    // The machine's clock reads machine_us now; running is false while the game is paused.
    void clock(int64_t machine_us, bool running);
    void set_volume(int volume) { stream_->set_volume(volume); }
    void set_muted(bool muted) { stream_->set_muted(muted); }

    // Machine time to ear, at most, in milliseconds.
    int latency_ms() const { return stream_->latency_ms(); }
    int device_buffer_frames() const { return buffer_frames_; }

  private:
    SdlAudio() = default;
    static void SDLCALL pull(void* self, Uint8* bytes, int length);

    SDL_AudioDeviceID device_ = 0;
    int buffer_frames_ = 0;
    std::unique_ptr<AudioStream> stream_;
};

}  // namespace host
