// The speaker's square wave, rebuilt from its timestamped changes. Every edge of the wave is
// laid down as a band-limited step (a Kaiser-windowed sinc, integrated), at its exact place
// between samples, so tone lengths are exact and tones above the audible range come out as
// the flat average they are to the ear instead of aliasing down into it.
#include "host/shared/speaker_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

namespace host {

namespace {

constexpr double kPitHz = 1193181.0;
constexpr int kTaps = 32;                 // samples one band-limited step touches
constexpr int kHalfWidth = 15;            // the step rises over -15..15 samples around its middle
constexpr int kCentre = 15;               // ... which lies this many samples after the edge
constexpr int kPhases = 64;               // sub-sample positions tabulated
constexpr int kRing = 64;                 // power of two, at least kTaps
constexpr double kCutoffHz = 20000.0;     // the step's band edge (half power)
constexpr double kKaiserBeta = 8.0;       // about 80 dB down in the stop band
constexpr double kLevel = 0.5 * 32767.0;  // about half of full scale
constexpr double kKnee = 0.75 * 32767.0;  // louder than this is bent softly below full scale
constexpr double kTop = 32766.0;          // the loudest sample: never at full scale
constexpr double kRampPerSample = 1.0 / 240.0;  // a volume change glides over 5 ms at 48 kHz

double bessel_i0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// kernel[p][i]: what an edge placed p/kPhases of a sample after sample 0 adds to sample i, the
// rise of the band-limited step across that sample. Each row sums to one, so the steps add up
// to the wave's true levels. The step is centred kCentre samples after the edge.
struct StepTable {
    std::array<std::array<float, kTaps>, kPhases + 1> kernel{};

    explicit StepTable(int rate) {
        double fc = std::min(kCutoffHz, 0.45 * rate) / rate;  // cycles per sample
        double norm = bessel_i0(kKaiserBeta);
        auto impulse = [&](double t) {
            double x = 2.0 * fc * t;
            double sinc = std::abs(x) < 1e-12 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            double w = t / kHalfWidth;
            if (std::abs(w) >= 1.0) return 0.0;
            return sinc * bessel_i0(kKaiserBeta * std::sqrt(1.0 - w * w)) / norm;
        };
        // The step itself, H(t) for t = -kHalfWidth .. kHalfWidth in 1/kPhases steps.
        constexpr int kGrid = 2 * kHalfWidth * kPhases;
        constexpr int kSub = 8;
        std::vector<double> rise(kGrid + 1, 0.0);
        double h = 1.0 / kPhases / kSub;
        for (int g = 0; g < kGrid; ++g) {
            double acc = 0.0;
            double t0 = -kHalfWidth + static_cast<double>(g) / kPhases;
            for (int k = 0; k < kSub; ++k) acc += impulse(t0 + (k + 0.5) * h);
            rise[g + 1] = rise[g] + acc * h;
        }
        for (double& r : rise) r /= rise[kGrid];
        auto at = [&](int grid_index) {
            grid_index += kHalfWidth * kPhases;
            if (grid_index <= 0) return 0.0;
            if (grid_index >= kGrid) return 1.0;
            return rise[grid_index];
        };
        for (int p = 0; p <= kPhases; ++p)
            for (int i = 0; i < kTaps; ++i) {
                int hi = (i - kCentre) * kPhases - p;  // t = i - frac - kCentre on the grid
                kernel[p][i] = static_cast<float>(at(hi) - at(hi - kPhases));
            }
    }
};

// Second-order section (RBJ cookbook), Butterworth Q.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    static Biquad make(bool high_pass, double hz, int rate) {
        double w = 2.0 * M_PI * hz / rate;
        double alpha = std::sin(w) / (2.0 * M_SQRT1_2);
        double c = std::cos(w);
        double a0 = 1.0 + alpha;
        Biquad f;
        if (high_pass) {
            f.b0 = (1.0 + c) / 2.0 / a0;
            f.b1 = -(1.0 + c) / a0;
        } else {
            f.b0 = (1.0 - c) / 2.0 / a0;
            f.b1 = (1.0 - c) / a0;
        }
        f.b2 = f.b0;
        f.a1 = -2.0 * c / a0;
        f.a2 = (1.0 - alpha) / a0;
        return f;
    }

    double run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

struct Change {
    int64_t t_us;
    uint16_t divisor;
};

// What the output of a silent speaker still depends on: when one sample leaves it exactly as it
// was, every sample after it is the same, until the next change.
struct Rest {
    double sum, gain;
    Biquad high_pass, low_pass;
    double dc_x, dc_y;

    bool operator==(const Rest& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

// The small speaker's overshoot and the DC blocker's droop can throw an edge past full scale at
// low pitches; above the knee the level bends towards full scale and never reaches it, so the
// loudest tones keep their shape instead of being flattened.
double soft_limit(double y) {
    double a = std::abs(y);
    if (a <= kKnee) return y;
    double room = 32767.0 - kKnee;
    double bent = std::min(kKnee + room * std::tanh((a - kKnee) / room), kTop);
    return y < 0 ? -bent : bent;
}

}  // namespace

struct SpeakerSynth::Impl {
    StepTable table;
    double samples_per_tick;
    uint16_t lowest_audible_divisor;
    std::deque<Change> changes;

    // The wave: level -1, 0 (off) or +1; the next edge, in samples from time 0.
    int level = 0;
    uint16_t divisor = 0;
    double next_edge = 0.0;

    // Output: the next sample to emit, the steps laid down ahead of it, the running sum.
    int64_t next_sample = 0;
    std::array<float, kRing> ring{};
    double sum = 0.0;

    // Filters: small speaker (high-pass, low-pass) and the DC blocker.
    Biquad high_pass, low_pass;
    double dc_x = 0.0, dc_y = 0.0, dc_r;

    Impl(int rate)
        : table(rate),
          samples_per_tick(rate / kPitHz),
          lowest_audible_divisor(
              static_cast<uint16_t>(std::ceil(kPitHz / std::min(kCutoffHz, 0.45 * rate)))),
          high_pass(Biquad::make(true, 120.0, rate)),
          low_pass(Biquad::make(false, 4300.0, rate)),
          dc_r(1.0 - 2.0 * M_PI * 5.0 / rate) {}

    // Half a period of the current divisor in samples: an odd divisor keeps the output high
    // one tick longer than low, as the timer's square-wave mode does.
    double half_period(int going_to) const {
        int ticks = going_to > 0 ? (divisor + 1) / 2 : divisor / 2;
        return std::max(1, ticks) * samples_per_tick;
    }

    void step(double at, int new_level) {
        double delta = new_level - level;
        level = new_level;
        if (delta == 0.0) return;
        int64_t whole = static_cast<int64_t>(std::floor(at));
        whole = std::max(whole, next_sample);  // never behind what has been emitted
        double frac = std::clamp(at - static_cast<double>(whole), 0.0, 1.0);
        double pos = frac * kPhases;
        int p = std::min(static_cast<int>(pos), kPhases - 1);
        float mix = static_cast<float>(pos - p);
        const auto& a = table.kernel[p];
        const auto& b = table.kernel[p + 1];
        float d = static_cast<float>(delta);
        for (int i = 0; i < kTaps; ++i)
            ring[(whole + i) & (kRing - 1)] += d * (a[i] + mix * (b[i] - a[i]));
    }

    // The silent output's state after the last sample, when that sample was silent too.
    Rest last_quiet{};
    bool quiet_seen = false;

    // After a silent sample: true when it left everything as the one before it did, so that
    // nothing changes any more until the next change.
    bool came_to_rest(double gain) {
        Rest now{sum, gain, high_pass, low_pass, dc_x, dc_y};
        bool same = quiet_seen && now == last_quiet &&
                    std::all_of(ring.begin(), ring.end(), [](float v) { return v == 0.0f; });
        last_quiet = now;
        quiet_seen = true;
        return same;
    }

    // The sample index at which the next change is taken, or `end` when none comes before it.
    int64_t next_change_sample(double per_us, int64_t end) const {
        if (changes.empty()) return end;
        double at = std::floor(changes.front().t_us * per_us);
        return at < static_cast<double>(end) ? std::max(static_cast<int64_t>(at), next_sample)
                                             : end;
    }

    // A tone above the band edge is, to the ear, its own average: the speaker at rest.
    bool audible(uint16_t d) const { return d >= lowest_audible_divisor; }

    // Lays down every edge of the running tone that falls before sample position `until`.
    // A count changed to an inaudible one takes effect at the end of the running half cycle.
    void edges_before(double until) {
        while (level != 0 && next_edge < until) {
            double at = next_edge;
            if (!audible(divisor)) {
                step(at, 0);
                break;
            }
            int to = -level;
            next_edge += half_period(to);
            step(at, to);
        }
    }

    // Moves the running tone on to sample position `until` without laying its edges down: the
    // level and the phase are where the edges would have left them.
    void ride(double until) {
        if (level == 0 || next_edge >= until) return;
        if (!audible(divisor)) {
            level = 0;
            return;
        }
        double period = half_period(1) + half_period(-1);
        double periods = std::floor((until - next_edge) / period) - 1.0;
        if (periods > 0) next_edge += periods * period;  // whole periods leave the level as it is
        while (next_edge < until) {
            level = -level;
            next_edge += half_period(level);
        }
    }

    void apply(const Change& c, double at) {
        edges_before(at);
        bool was_sounding = level != 0;
        divisor = c.divisor;
        if (c.divisor == 0) {
            step(at, 0);
        } else if (!was_sounding && audible(c.divisor)) {
            step(at, 1);
            next_edge = at + half_period(1);
        }
        // Otherwise a new count takes effect at the end of the running half cycle: the phase
        // is kept.
    }
};

SpeakerSynth::SpeakerSynth(int sample_rate, bool speaker_filter, int volume)
    : rate_(sample_rate > 0 ? sample_rate : 48000),
      filter_(speaker_filter),
      volume_(std::clamp(volume, 0, 400)),
      gain_(volume_ / 100.0),
      impl_(std::make_unique<Impl>(rate_)) {}

SpeakerSynth::~SpeakerSynth() = default;

void SpeakerSynth::change(int64_t t_us, uint16_t divisor) {
    if (!impl_->changes.empty()) t_us = std::max(t_us, impl_->changes.back().t_us);
    impl_->changes.push_back(Change{t_us, divisor});
}

void SpeakerSynth::set_volume(int volume) {
    volume_ = std::clamp(volume, 0, 400);
}

void SpeakerSynth::render_until(int64_t t_us, std::vector<int16_t>& out) {
    render_samples(samples_until(t_us) - impl_->next_sample, out);
}

void SpeakerSynth::render_samples(int64_t count, std::vector<int16_t>& out) {
    Impl& s = *impl_;
    double per_us = rate_ / 1e6;
    int64_t end = s.next_sample + std::max<int64_t>(count, 0);
    if (end <= s.next_sample) {
        // Nothing to emit yet, but changes already due are taken so the queue stays short.
        while (!s.changes.empty() && s.changes.front().t_us * per_us < s.next_sample) {
            s.apply(s.changes.front(), static_cast<double>(s.next_sample));
            s.changes.pop_front();
        }
        return;
    }
    out.reserve(out.size() + static_cast<size_t>(end - s.next_sample));
    double target = volume_ / 100.0;
    for (int64_t n = s.next_sample; n < end; ++n) {
        double limit = static_cast<double>(n + 1);
        while (!s.changes.empty() && s.changes.front().t_us * per_us < limit) {
            double at = std::max(s.changes.front().t_us * per_us, static_cast<double>(n));
            s.apply(s.changes.front(), at);
            s.changes.pop_front();
        }
        s.edges_before(limit);
        float& slot = s.ring[n & (kRing - 1)];
        s.sum += slot;
        slot = 0.0f;
        if (gain_ != target)
            gain_ = gain_ < target ? std::min(gain_ + kRampPerSample, target)
                                   : std::max(gain_ - kRampPerSample, target);
        double x = s.sum * kLevel * gain_;
        if (filter_) x = s.low_pass.run(s.high_pass.run(x));
        double y = x - s.dc_x + s.dc_r * s.dc_y;
        s.dc_x = x;
        s.dc_y = y;
        int16_t sample = static_cast<int16_t>(std::round(soft_limit(y)));
        out.push_back(sample);
        s.next_sample = n + 1;
        if (sample != 0 || s.level != 0) {
            s.quiet_seen = false;
        } else if (s.came_to_rest(gain_)) {
            // Each sample up to the next change is this one again.
            int64_t until = s.next_change_sample(per_us, end);
            out.insert(out.end(), static_cast<size_t>(until - s.next_sample), int16_t{0});
            s.next_sample = until;
            n = until - 1;
        }
    }
    // Keep the running tone's next edge from lagging far behind when silence is long.
    if (s.level == 0) s.next_edge = static_cast<double>(s.next_sample);
}

void SpeakerSynth::skip_to(int64_t t_us) {
    Impl& s = *impl_;
    const int64_t to = samples_until(t_us);
    if (to <= s.next_sample) return;
    const double per_us = rate_ / 1e6;
    while (!s.changes.empty() && s.changes.front().t_us * per_us < static_cast<double>(to)) {
        double at = std::max(s.changes.front().t_us * per_us, static_cast<double>(s.next_sample));
        s.ride(at);
        s.apply(s.changes.front(), at);
        s.changes.pop_front();
    }
    s.ride(static_cast<double>(to));
    // The skipped sound has passed: the wave stands at its level, and the filters hold what a
    // tone sounding on passes through them (nothing, in silence).
    s.ring.fill(0.0f);
    s.sum = s.level;
    gain_ = volume_ / 100.0;
    const double x = s.sum * kLevel * gain_;
    for (Biquad* f : {&s.high_pass, &s.low_pass}) f->x1 = f->x2 = f->y1 = f->y2 = x;
    s.dc_x = s.dc_y = x;
    s.quiet_seen = false;
    s.next_sample = to;
    if (s.level == 0) s.next_edge = static_cast<double>(to);
}

int SpeakerSynth::latency_samples() const {
    return kCentre;
}

int64_t SpeakerSynth::samples_until(int64_t t_us) const {
    return static_cast<int64_t>(std::floor(static_cast<double>(t_us) * (rate_ / 1e6)));
}

int64_t SpeakerSynth::rendered_us() const {
    return impl_->next_sample * 1000000 / rate_;
}

}  // namespace host
