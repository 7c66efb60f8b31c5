// The PC speaker as sound: timestamped speaker changes become a band-limited square wave
// (each edge a windowed-sinc step), optionally through a small-speaker filter. Used by the
// window host for live audio, by the headless host for --wav, and by the web host.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

class SpeakerSynth {
  public:
    explicit SpeakerSynth(int sample_rate = 48000, bool speaker_filter = true, int volume = 100);
    ~SpeakerSynth();
    SpeakerSynth(const SpeakerSynth&) = delete;
    SpeakerSynth& operator=(const SpeakerSynth&) = delete;

    // The speaker changed at machine time t_us: divisor is the timer divisor (0 = off).
    // Changes arrive in time order; one stamped before what was already rendered sounds at once.
    void change(int64_t t_us, uint16_t divisor);

    // Appends the samples from the last rendered point up to machine time t_us.
    void render_until(int64_t t_us, std::vector<int16_t>& out);
    // Appends the next count samples. Silence that has come to rest is written out as zeros
    // without working out each sample again.
    void render_samples(int64_t count, std::vector<int16_t>& out);

    // Moves on to game time t_us without rendering the samples before it, as if they had been
    // rendered and thrown away: the changes due by then take effect, a tone sounding on keeps
    // its phase, the filters let go of what the skipped sound left in them. For a host that
    // does not want a long wait's silence (the page after a wait for a key).
    void skip_to(int64_t t_us);

    // Percent, as at construction; the level glides there over a few milliseconds, so muting or
    // turning the sound up in the middle of a tone does not click.
    void set_volume(int volume);
    // Where the glide stands, in percent: 0 once a mute has faded out.
    double current_volume() const { return gain_ * 100.0; }

    // The output lags the game clock by this many samples (the middle of a band-limited edge).
    int latency_samples() const;

    // How many samples from time 0 render_until(t_us) hands out in all.
    int64_t samples_until(int64_t t_us) const;

    // Game time up to which samples have been handed out.
    int64_t rendered_us() const;

  private:
    int rate_;
    bool filter_;
    int volume_;
    double gain_;  // volume_ / 100 once the glide has arrived
    struct Impl;   // the wave's running state; see speaker_synth.cpp
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
