// The speaker as the sound card hears it. The game thread only hands in the speaker's changes
// and where its clock stands; the sound card's own thread pulls samples whenever it needs them,
// rendered a fixed lag behind the machine's clock. A stalled game thread delays its next change,
// never the wave: the speaker goes on with what it was doing, as a real one does. Owned by
// SdlAudio (the device's callback pulls) and driven by tests with a pretend device.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "host/shared/speaker_synth.h"

namespace host {

class AudioStream {
  public:
    // device_frames: what the device takes at a time; the lag behind the machine's clock is set so
    // that lag plus one device buffer stays within the latency limit.
    AudioStream(int sample_rate, int device_frames, bool speaker_filter, int volume);

    // Game thread. The speaker changed at machine time t_us (divisor 0 = off).
    void change(int64_t t_us, uint16_t divisor);
    // The machine's clock read machine_us at wall time wall_us (the monotonic clock); running is
    // false while the game is paused, which fades the sound out until it runs again.
    void clock(int64_t machine_us, int64_t wall_us, bool running);
    void set_volume(int volume);
    void set_muted(bool muted);

    // Sound side: the next count samples, for a device that asks at wall time wall_us.
    void pull(int16_t* out, int count, int64_t wall_us);

    // Machine time to ear, at most: the lag plus one device buffer.
    int latency_ms() const;
    int lag_us() const { return lag_us_; }

  private:
    struct Change {
        int64_t t_us;
        uint16_t divisor;
    };

    const int rate_;
    const int device_frames_;
    const int lag_us_;

    // Shared with the game thread, under the lock.
    std::mutex lock_;
    std::vector<Change> pending_;
    bool have_clock_ = false;
    int64_t machine_us_ = 0, wall_us_ = 0;
    bool running_ = true;
    int volume_;
    bool muted_ = false;

    // The sound side's own: the wave and where the game's time lies on it.
    SpeakerSynth synth_;
    std::vector<Change> taken_;
    std::vector<int16_t> samples_;
    bool synced_ = false;
    int64_t offset_us_ = 0;  // the synth's time of a sample less the machine time it sounds
    int64_t pace_us_ = 0;    // machine time less wall time, as last reported
};

}  // namespace host
