#include "host/sdl/audio_stream.h"

#include <algorithm>
#include <cstdlib>

namespace host {

namespace {

constexpr int kMaxLatencyUs = 40000;  // machine time to ear
constexpr int kMarginUs = 2000;       // for the nudges below
constexpr int kMinLagUs = 5000;
// The sound card's clock and the game's drift apart slowly; a pull that finds the wave more
// than kSlackUs off moves it by kNudgeUs (a sample), far too little to hear. Further off than
// kResyncUs (the first pull, a game that fell far behind) or after a pause it jumps, which
// only moves where the next change lands.
constexpr int64_t kSlackUs = 1000;
constexpr int64_t kNudgeUs = 20;
constexpr int64_t kResyncUs = 60000;

}  // namespace

AudioStream::AudioStream(int sample_rate, int device_frames, bool speaker_filter, int volume)
    : rate_(sample_rate),
      device_frames_(std::max(device_frames, 1)),
      lag_us_(std::max<int>(kMinLagUs,
                            kMaxLatencyUs - kMarginUs -
                                static_cast<int>(int64_t{device_frames_} * 1000000 / sample_rate))),
      volume_(volume),
      synth_(sample_rate, speaker_filter, volume) {}

void AudioStream::change(int64_t t_us, uint16_t divisor) {
    std::lock_guard<std::mutex> hold(lock_);
    pending_.push_back(Change{t_us, divisor});
}

void AudioStream::clock(int64_t machine_us, int64_t wall_us, bool running) {
    std::lock_guard<std::mutex> hold(lock_);
    have_clock_ = true;
    machine_us_ = machine_us;
    wall_us_ = wall_us;
    running_ = running;
}

void AudioStream::set_volume(int volume) {
    std::lock_guard<std::mutex> hold(lock_);
    volume_ = volume;
}

void AudioStream::set_muted(bool muted) {
    std::lock_guard<std::mutex> hold(lock_);
    muted_ = muted;
}

int AudioStream::latency_ms() const {
    return static_cast<int>((lag_us_ + int64_t{device_frames_} * 1000000 / rate_ + 999) / 1000);
}

void AudioStream::pull(int16_t* out, int count, int64_t wall_us) {
    bool have_clock, running, muted;
    int64_t machine_us, seen_us;
    int volume;
    {
        std::lock_guard<std::mutex> hold(lock_);
        taken_.swap(pending_);
        have_clock = have_clock_;
        running = running_;
        machine_us = machine_us_;
        seen_us = wall_us_;
        volume = volume_;
        muted = muted_;
    }
    if (count <= 0) return;
    int16_t last = samples_.empty() ? 0 : samples_.back();
    samples_.clear();
    synth_.set_volume(muted || !running ? 0 : volume);
    if (!have_clock || (!running && synth_.current_volume() == 0.0)) {
        // Before the first report, or paused and faded out: the wave holds its level,
        // and picks up from it when the game runs again.
        std::fill(out, out + count, last);
        samples_.push_back(last);
        taken_.clear();
        return;
    }
    if (!running) {
        synced_ =
            false;  // the machine's clock stands; from where it starts again, the wave follows
    } else {
        // Between its reports the machine's time is taken to run on with wall time; a stalled
        // game thread does not stop it.
        int64_t machine_now = machine_us + std::max<int64_t>(wall_us - seen_us, 0);
        int64_t due = machine_now - lag_us_;
        // The host moved where machine time falls on the wall clock (a stall, a wait for a key):
        // the wave moves with it, so the next change still sounds the lag after it is made.
        int64_t pace = machine_us - seen_us;
        if (synced_) offset_us_ += pace_us_ - pace;
        pace_us_ = pace;
        int64_t error = synth_.rendered_us() - offset_us_ - due;
        if (!synced_ || std::abs(error) > kResyncUs) {
            offset_us_ = synth_.rendered_us() - due;
            synced_ = true;
        } else if (error > kSlackUs) {
            offset_us_ += kNudgeUs;
        } else if (error < -kSlackUs) {
            offset_us_ -= kNudgeUs;
        }
    }
    // A change that comes late (its game thread stalled) sounds at once: delayed, not lost.
    for (const Change& c : taken_) synth_.change(c.t_us + offset_us_, c.divisor);
    taken_.clear();
    synth_.render_samples(count, samples_);
    std::copy(samples_.begin(), samples_.end(), out);
}

}  // namespace host
