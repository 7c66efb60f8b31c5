// The sound card's side of the speaker, driven by a pretend device that asks for 512 samples
// every 512/48000 s of real time, whatever the game thread does: a stalled game thread may
// make a tone late or long, never cut it into pieces or click.
#include "host/sdl/audio_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 512;
constexpr int kLevel = 16384;  // the raw wave's level at volume 100

struct Tone {
    int64_t on_us, off_us;
    uint16_t divisor;
};

struct Script {
    Tone tone;
    int64_t stall_from_us = -1, stall_us = 0;  // the game thread does nothing then
    bool stall_moves_pace = false;  // the machine's time stood still through it (the window's)
    int64_t pause_from_us = -1, pause_us = 0;  // the game is paused then
    int64_t mute_at_us = -1;
    int64_t length_us = 600000;
};

// Game time runs with real time, less the pauses (and the stall, when it moved the pace); the
// game hands in a change when its thread first gets to it, and reports its clock every quarter
// millisecond unless stalled.
std::vector<int16_t> play(const Script& s, bool filter = false) {
    host::AudioStream stream(kRate, kFrames, filter, 100);
    std::vector<int16_t> out;
    std::vector<int16_t> buffer(kFrames);
    bool on_given = false, off_given = false;
    int64_t pulls = 0;
    for (int64_t real = 0; real < s.length_us; real += 250) {
        bool stalled = real >= s.stall_from_us && real < s.stall_from_us + s.stall_us;
        bool paused = real >= s.pause_from_us && real < s.pause_from_us + s.pause_us;
        int64_t game = real - (real >= s.pause_from_us && s.pause_from_us >= 0
                                   ? std::min(real - s.pause_from_us, s.pause_us)
                                   : 0);
        if (s.stall_moves_pace && s.stall_from_us >= 0)
            game -= std::clamp<int64_t>(real - s.stall_from_us, 0, s.stall_us);
        if (!stalled) {
            if (!on_given && game >= s.tone.on_us) {
                stream.change(s.tone.on_us, s.tone.divisor);
                on_given = true;
            }
            if (!off_given && game >= s.tone.off_us) {
                stream.change(s.tone.off_us, 0);
                off_given = true;
            }
            if (s.mute_at_us >= 0 && real >= s.mute_at_us) stream.set_muted(true);
            stream.clock(game, real, !paused);
        }
        for (; pulls * kFrames * 1000000 / kRate <= real; ++pulls) {
            stream.pull(buffer.data(), kFrames, pulls * kFrames * 1000000 / kRate);
            out.insert(out.end(), buffer.begin(), buffer.end());
        }
    }
    return out;
}

struct Shape {
    long first = -1, last = -1;  // the first and last loud sample
    int odd_half_cycles = 0;     // between two crossings, not one half period of the tone
    int quiet_inside = 0;        // samples between first and last neither loud nor at an edge
};

// The raw square wave: loud but near its edges, which come every half period.
Shape shape(const std::vector<int16_t>& s, double half_period) {
    Shape r;
    std::vector<double> crossings;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::abs(int(s[i])) > kLevel * 8 / 10) {
            if (r.first < 0) r.first = long(i);
            r.last = long(i);
        }
        if (i > 0 && (s[i - 1] < 0) != (s[i] < 0) && std::abs(s[i] - s[i - 1]) > kLevel)
            crossings.push_back(double(i));
    }
    for (size_t k = 1; k < crossings.size(); ++k)
        if (std::abs(crossings[k] - crossings[k - 1] - half_period) > 1.5) ++r.odd_half_cycles;
    size_t c = 0;
    for (long i = r.first; i >= 0 && i <= r.last; ++i) {
        while (c < crossings.size() && crossings[c] < i - 20) ++c;
        bool near_edge = c < crossings.size() && std::abs(crossings[c] - i) <= 20;
        if (!near_edge && std::abs(int(s[size_t(i)])) <= kLevel * 8 / 10) ++r.quiet_inside;
    }
    return r;
}

constexpr uint16_t k440 = 1193181 / 440;
constexpr double kHalf440 = kRate * (k440 / 2) / 1193181.0;

TEST(AudioStream, StalledGameThreadNeverBreaksATone) {
    struct Case {
        const char* what;
        int64_t stall_from_us, stall_us;
        int min_ms, max_ms;  // how long the tone sounds
    };
    const Case cases[] = {
        {"no stall", -1, 0, 299, 300},
        {"100 ms in the middle of the tone", 200000, 100000, 299, 300},
        {"100 ms over the tone's end: it ends late", 350000, 100000, 299, 350},
        {"100 ms over the tone's start: it starts late", 50000, 100000, 249, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script script{{100000, 400000, k440}, c.stall_from_us, c.stall_us};
        auto out = play(script);
        Shape r = shape(out, kHalf440);
        ASSERT_GE(r.first, 0);
        EXPECT_EQ(r.odd_half_cycles, 0);
        EXPECT_EQ(r.quiet_inside, 0);
        long length = r.last - r.first;
        EXPECT_GE(length, kRate * c.min_ms / 1000);
        EXPECT_LE(length, kRate * c.max_ms / 1000);
    }
}

TEST(AudioStream, StallInTheMiddleChangesNoSample) {
    // Between its reports the game's clock runs on in real time, so a stall that sends no
    // change leaves the wave exactly as it would have been.
    for (bool filter : {false, true}) {
        SCOPED_TRACE(filter ? "filter on" : "filter off");
        auto steady = play(Script{{100000, 400000, k440}}, filter);
        auto stalled = play(Script{{100000, 400000, k440}, 200000, 100000}, filter);
        EXPECT_EQ(steady, stalled);
    }
}

TEST(AudioStream, SoundsWithinTheLatencyLimit) {
    host::AudioStream stream(kRate, kFrames, false, 100);
    EXPECT_LE(stream.latency_ms(), 40);
    Shape r = shape(play(Script{{100000, 400000, k440}}), kHalf440);
    // The wave's first loud sample, against the tone's start in game time.
    int64_t late_us = int64_t{r.first} * 1000000 / kRate - 100000;
    EXPECT_GE(late_us, 0);
    EXPECT_LE(late_us, int64_t{stream.latency_ms()} * 1000);
}

// A stall after which the window moved its pace (the machine's clock stood still): the next
// tone comes at the lag after the machine gets to it, and lasts as long as it did, however
// short the stall was.
TEST(AudioStream, AMovedPaceKeepsTheLag) {
    int64_t lag_us = host::AudioStream(kRate, kFrames, false, 100).lag_us();
    for (int64_t stall_us : {55000, 150000}) {
        SCOPED_TRACE(stall_us);
        Script s{{100000, 400000, k440}, 50000, stall_us, true};
        Shape r = shape(play(s), kHalf440);
        int64_t start_us = int64_t{r.first} * 1000000 / kRate,
                length_us = int64_t{r.last - r.first} * 1000000 / kRate;
        EXPECT_NEAR(start_us, 100000 + stall_us + lag_us, 1000);
        EXPECT_NEAR(length_us, 300000, 1000);
    }
}

// The largest step between neighbouring samples in [from, to).
int largest_step(const std::vector<int16_t>& s, size_t from, size_t to) {
    int m = 0;
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, s.size()); ++i)
        m = std::max(m, std::abs(s[i] - s[i - 1]));
    return m;
}

TEST(AudioStream, MuteAndPauseFadeInsteadOfClicking) {
    // A 20 Hz tone, 25 ms between edges: the fade lies on a flat stretch of the wave, where any
    // jump would be the click itself. Mute and pause act on what is heard at once.
    constexpr uint16_t k20 = 1193181 / 20;
    int64_t lag_us = host::AudioStream(kRate, kFrames, false, 100).lag_us();
    int64_t edge_us = 100000 + 25000 + lag_us;  // the tone's first edge, as heard
    auto at = [](int64_t real_us) { return size_t(real_us * kRate / 1000000); };
    {
        SCOPED_TRACE("mute");
        Script s{{100000, 500000, k20}};
        s.mute_at_us = edge_us + 3000;
        auto out = play(s);
        size_t from = at(edge_us + 1000), to = at(edge_us + 24000);
        EXPECT_GT(std::abs(int(out[from])), kLevel * 8 / 10);
        EXPECT_LE(largest_step(out, from, to), kLevel / 100);
        // Gone, but for the DC blocker settling: no edge sounds after it.
        EXPECT_LE(largest_step(out, to, out.size()), kLevel / 100);
        EXPECT_LE(std::abs(int(out[at(edge_us + 124000)])), kLevel / 100);
    }
    {
        SCOPED_TRACE("pause");
        Script s{{100000, 500000, k20}};
        s.pause_from_us = edge_us + 3000;
        s.pause_us = 200000;
        s.length_us = 900000;
        auto out = play(s);
        // Faded out, held and faded in again, never cut: no edge of the tone falls in these
        // stretches, so any step would be a click.
        int64_t resume_us = s.pause_from_us + s.pause_us;
        EXPECT_LE(largest_step(out, at(s.pause_from_us - 2000), at(s.pause_from_us + 20000)),
                  kLevel / 100);
        EXPECT_LE(largest_step(out, at(resume_us - 2000), at(resume_us + 5000)), kLevel / 100);
        size_t held = at(s.pause_from_us + 100000);
        EXPECT_EQ(largest_step(out, held - 2400, held + 2400), 0);
        EXPECT_NE(out[at(resume_us + 10000)], out[held]);
        // The tone plays on after the pause, to its end in game time.
        Shape r = shape(out, kRate * (k20 / 2) / 1193181.0);
        EXPECT_GE(r.last, long(at(500000 + 200000 + lag_us)) - kRate * 26 / 1000);
        EXPECT_LE(r.last, long(at(500000 + 200000 + lag_us + 6000)));
    }
}

}  // namespace
