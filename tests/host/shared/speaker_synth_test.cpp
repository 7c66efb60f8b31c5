// The synthesised speaker: the pitches the effects ask for, tone lengths to the sample,
// silence for tones nobody can hear.
#include "host/shared/speaker_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kHalfScale = 16384;

uint16_t divisor_of(uint16_t hz) {
    return static_cast<uint16_t>(1193181u / hz);
}

std::vector<int16_t> render_tone(uint16_t hz, int64_t on_us, int64_t off_us, int64_t end_us,
                                 bool filter) {
    host::SpeakerSynth synth(kRate, filter, 100);
    synth.change(on_us, divisor_of(hz));
    synth.change(off_us, 0);
    std::vector<int16_t> out;
    synth.render_until(end_us, out);
    return out;
}

// Frequency from rising zero crossings over [from, to), interpolated between samples.
double measured_hz(const std::vector<int16_t>& s, size_t from, size_t to) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            double at = static_cast<double>(i - 1) + -s[i - 1] / double(s[i] - s[i - 1]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * kRate / (last - first);
}

int peak(const std::vector<int16_t>& s, size_t from, size_t to) {
    int p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(int(s[i])));
    return p;
}

// After a tone, only the DC blocker's slow settling may remain: small and of one sign, so
// no tone rings on.
bool quiet_from(const std::vector<int16_t>& s, size_t from) {
    if (peak(s, from, s.size()) > kHalfScale / 30) return false;
    for (size_t i = from + 1; i < s.size(); ++i)
        if ((s[i - 1] < 0 && s[i] > 0) || (s[i - 1] > 0 && s[i] < 0)) return false;
    return true;
}

TEST(SpeakerSynth, EffectTonesSoundAtTheTimersPitch) {
    // The laser's 1000 and 800, the enemy shot's 600, the low-fuel click's 2500, the low end.
    for (uint16_t hz : {1000, 800, 600, 2500, 200, 100, 3000}) {
        for (bool filter : {true, false}) {
            SCOPED_TRACE(testing::Message() << hz << " Hz, filter " << filter);
            auto s = render_tone(hz, 0, 1000000, 1000000, filter);
            ASSERT_EQ(s.size(), size_t(kRate));
            double expected = 1193181.0 / divisor_of(hz);
            EXPECT_NEAR(measured_hz(s, kRate / 10, s.size()), expected, expected * 0.002);
        }
    }
}

TEST(SpeakerSynth, ToneIsAboutHalfOfFullScale) {
    auto s = render_tone(1000, 0, 500000, 500000, false);
    int p = peak(s, kRate / 10, s.size());
    EXPECT_GT(p, kHalfScale * 9 / 10);
    EXPECT_LT(p, kHalfScale * 12 / 10);
}

TEST(SpeakerSynth, ToneAboveHearingIsSilent) {
    // sound(65526) programs divisor 18, a 66 kHz square: heard as nothing, not as an alias.
    for (uint16_t hz : {65526, 40000, 32768}) {
        for (bool filter : {true, false}) {
            SCOPED_TRACE(testing::Message() << hz << " Hz, filter " << filter);
            auto s = render_tone(hz, 10000, 300000, 400000, filter);
            EXPECT_LE(peak(s, 0, s.size()), 2);
        }
    }
}

TEST(SpeakerSynth, SweepIntoInaudibleEndsWithoutRinging) {
    // An effect's running tone that wraps to an inaudible value silences the speaker.
    host::SpeakerSynth synth(kRate, false, 100);
    synth.change(0, divisor_of(1000));
    synth.change(50000, divisor_of(65000));
    std::vector<int16_t> s;
    synth.render_until(200000, s);
    EXPECT_GT(peak(s, kRate * 10 / 1000, kRate * 40 / 1000), kHalfScale * 9 / 10);
    EXPECT_TRUE(quiet_from(s, kRate * 60 / 1000));
}

TEST(SpeakerSynth, ToneLastsExactlyItsDelayToTheSample) {
    struct Case {
        uint16_t hz;
        int64_t on_us, off_us;
    };
    // 600 Hz for 4 ms stops in the middle of a half cycle; the others in other places.
    for (Case c : {Case{600, 10000, 14000}, Case{1000, 20000, 45000}, Case{800, 5250, 30250},
                   Case{2500, 1000, 7000}}) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz from " << c.on_us);
        host::SpeakerSynth synth(kRate, false, 100);
        synth.change(c.on_us, divisor_of(c.hz));
        synth.change(c.off_us, 0);
        std::vector<int16_t> s;
        synth.render_until(c.off_us + 20000, s);
        long first = -1, last = -1;
        for (size_t i = 0; i < s.size(); ++i)
            if (std::abs(int(s[i])) > kHalfScale / 2) {
                if (first < 0) first = long(i);
                last = long(i);
            }
        long on = c.on_us * kRate / 1000000 + synth.latency_samples();
        long off = c.off_us * kRate / 1000000 + synth.latency_samples();
        EXPECT_NEAR(first, on, 1);
        EXPECT_NEAR(last + 1, off, 1);
        // After the stop the speaker is quiet: nothing rings on.
        EXPECT_TRUE(quiet_from(s, size_t(off + 40)));
    }
}

TEST(SpeakerSynth, ChangingThePitchKeepsThePhase) {
    // A new count waits for the running half cycle to end, so up to that edge the wave is the
    // same as if nothing had changed; from there on it is not.
    auto run = [](bool change) {
        host::SpeakerSynth synth(kRate, false, 100);
        synth.change(0, divisor_of(100));  // 5 ms half cycles
        if (change) synth.change(2000, divisor_of(1000));
        std::vector<int16_t> s;
        synth.render_until(20000, s);
        return s;
    };
    auto steady = run(false), changed = run(true);
    size_t edge = 5000 * kRate / 1000000;  // the first edge after the change, at 5 ms
    ASSERT_EQ(steady.size(), changed.size());
    EXPECT_TRUE(std::equal(steady.begin(), steady.begin() + long(edge), changed.begin()));
    EXPECT_FALSE(
        std::equal(steady.begin() + long(edge), steady.end(), changed.begin() + long(edge)));
    // ... and from there the new pitch sounds.
    EXPECT_NEAR(measured_hz(changed, edge + 100, changed.size()), 1193181.0 / divisor_of(1000),
                2.0);
}

TEST(SpeakerSynth, RenderingInPiecesGivesTheSameSamples) {
    // The window host renders a few milliseconds at a time; the headless host all at the end.
    auto script = [](host::SpeakerSynth& synth) {
        synth.change(1000, divisor_of(1000));
        synth.change(26000, divisor_of(800));
        synth.change(51000, 0);
        synth.change(52000, divisor_of(2500));
        synth.change(52000, 0);
    };
    host::SpeakerSynth whole(kRate, true, 100), pieces(kRate, true, 100);
    script(whole);
    script(pieces);
    std::vector<int16_t> a, b;
    whole.render_until(80000, a);
    for (int64_t t = 0; t <= 80000; t += 1377) pieces.render_until(t, b);
    pieces.render_until(80000, b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(pieces.rendered_us(), 80000);
}

TEST(SpeakerSynth, VolumeScalesAndZeroIsSilent) {
    auto loud = [](int volume) {
        host::SpeakerSynth synth(kRate, false, volume);
        synth.change(0, divisor_of(1000));
        std::vector<int16_t> s;
        synth.render_until(100000, s);
        return peak(s, 0, s.size());
    };
    EXPECT_EQ(loud(0), 0);
    EXPECT_NEAR(loud(50), loud(100) / 2, 2);
}

TEST(SpeakerSynth, NoSampleAtFullScaleUpToTheDefaultVolume) {
    // The loudest of the low tones (where the speaker filter overshoots most) and the effects'
    // pitches, against full scale; below the default the level is simply scaled.
    std::vector<uint16_t> tones = {600, 800, 1000, 2500};
    for (uint16_t hz = 19; hz <= 200; hz += 5) tones.push_back(hz);
    struct Case {
        int volume;
        bool filter;
        int lo, hi;  // the loudest sample of all the tones lies in [lo, hi]
    };
    const Case cases[] = {
        {0, true, 0, 0},           {0, false, 0, 0},          {50, true, 16000, 20000},
        {50, false, 12000, 15000}, {100, true, 29000, 32766}, {100, false, 24000, 32766},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << ", filter " << c.filter);
        int loudest = 0;
        for (uint16_t hz : tones) {
            host::SpeakerSynth synth(kRate, c.filter, c.volume);
            synth.change(0, divisor_of(hz));
            synth.change(250000, 0);
            std::vector<int16_t> s;
            synth.render_until(300000, s);
            loudest = std::max(loudest, peak(s, 0, s.size()));
        }
        EXPECT_GE(loudest, c.lo);
        EXPECT_LE(loudest, c.hi);
    }
}

TEST(SpeakerSynth, VolumeChangeGlidesWithoutAStep) {
    // On the flat top of a 20 Hz wave any step would be a click.
    host::SpeakerSynth synth(kRate, false, 100);
    synth.change(0, divisor_of(20));
    std::vector<int16_t> s;
    synth.render_until(5000, s);
    synth.set_volume(0);
    synth.render_until(60000, s);
    EXPECT_EQ(synth.current_volume(), 0.0);
    int step = 0;
    for (size_t i = 5000 * kRate / 1000000; i < s.size(); ++i)
        step = std::max(step, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(step, kHalfScale / 100);
    EXPECT_LE(std::abs(int(s.back())), kHalfScale / 20);  // only the DC blocker settling
}

TEST(SpeakerSynth, LateChangeSoundsAtOnce) {
    // A change stamped before what was already rendered must not be lost or reorder time.
    host::SpeakerSynth synth(kRate, false, 100);
    std::vector<int16_t> s;
    synth.render_until(10000, s);
    synth.change(5000, divisor_of(1000));
    synth.render_until(30000, s);
    ASSERT_EQ(s.size(), size_t(30000 * kRate / 1000000));
    EXPECT_LE(peak(s, 0, 480), 0);
    EXPECT_GT(peak(s, 480, s.size()), kHalfScale * 9 / 10);
}

}  // namespace

namespace {

// Rendered as the headless host renders a WAV: a second at a time.
std::vector<int16_t> render_by_seconds(host::SpeakerSynth& synth, int64_t end_us) {
    std::vector<int16_t> out;
    while (synth.rendered_us() < end_us)
        synth.render_until(std::min(end_us, synth.rendered_us() + 1000000), out);
    return out;
}

// Where the second beep first moves the output, counted from its own start.
int64_t onset_after(const std::vector<int16_t>& s, int64_t from) {
    for (size_t i = static_cast<size_t>(from); i < s.size(); ++i)
        if (std::abs(s[i]) > 1000) return static_cast<int64_t>(i) - from;
    return -1;
}

// Silence that has come to rest is written out without being worked out sample by sample: it
// must still be exact zeros, as long as it lasts, and the next tone must start on its sample.
TEST(SpeakerSynth, ALongSilenceAtRestEndsOnTheSampleOfTheNextTone) {
    for (bool filter : {true, false}) {
        SCOPED_TRACE(filter ? "speaker filter" : "raw");
        // The second beep after a second (the filters still settling), after 40 s and after
        // two minutes (at rest from about 25 s on).
        std::vector<std::vector<int16_t>> runs;
        const int64_t second_beep[] = {1'300'000, 40'300'000, 120'300'000};
        for (int64_t at : second_beep) {
            host::SpeakerSynth synth(kRate, filter, 100);
            synth.change(0, divisor_of(440));
            synth.change(200000, 0);
            synth.change(at, divisor_of(880));
            synth.change(at + 100000, 0);
            runs.push_back(render_by_seconds(synth, at + 200000));
            ASSERT_EQ(runs.back().size(), static_cast<size_t>((at + 200000) * kRate / 1000000));
        }
        const int64_t start[] = {13 * kRate / 10, 403 * kRate / 10, 1203 * kRate / 10};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(onset_after(runs[i], start[i]), onset_after(runs[0], start[0])) << i;
        // At rest, the same state: the beep after two minutes is the beep after 40 s (but for
        // the rounding of its edges' places, further from time 0).
        for (int64_t i = -kRate; i < kRate / 5; ++i)
            ASSERT_NEAR(runs[2][start[2] + i], runs[1][start[1] + i], 2) << i;
        EXPECT_EQ(peak(runs[2], 30 * kRate, start[2]), 0);
        EXPECT_NEAR(measured_hz(runs[2], start[2] + 480, start[2] + 4320), 880.0, 2.0);
    }
}

// Rising zero crossings from sample `from` on, to the nearest sample.
std::vector<int64_t> rising_edges(const std::vector<int16_t>& s, size_t from) {
    std::vector<int64_t> at;
    for (size_t i = from + 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) at.push_back(static_cast<int64_t>(i));
    return at;
}

TEST(SpeakerSynth, SkippingTakesTheChangesOfTheSkippedTimeAndRendersNothingOfIt) {
    struct Case {
        const char* what;
        int64_t off_us;  // -1: the tone sounds on past the skip
    };
    const Case cases[] = {{"a tone over before the skip", 2'000'000}, {"a tone sounding on", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::SpeakerSynth rendering(kRate, false, 100);
        rendering.change(1'000'000, divisor_of(1000));
        if (c.off_us >= 0) rendering.change(c.off_us, 0);
        const std::vector<int16_t> whole = render_by_seconds(rendering, 31'000'000);
        // Skips that end at every quarter of the tone's period.
        for (int64_t to_us : {30'000'000, 30'000'250, 30'000'500, 30'000'750}) {
            SCOPED_TRACE(to_us);
            host::SpeakerSynth skipping(kRate, false, 100);
            skipping.change(1'000'000, divisor_of(1000));
            if (c.off_us >= 0) skipping.change(c.off_us, 0);
            skipping.skip_to(to_us);
            EXPECT_EQ(skipping.rendered_us(), skipping.samples_until(to_us) * 1000000 / kRate);
            std::vector<int16_t> after;
            skipping.render_until(to_us + 100'000, after);
            ASSERT_EQ(after.size(), 4800u);
            const auto from = whole.begin() + skipping.samples_until(to_us);
            const std::vector<int16_t> rendered(from, from + 4800);
            if (c.off_us >= 0) {
                EXPECT_EQ(peak(after, 0, after.size()), 0);
                continue;
            }
            // The tone keeps its phase through the skip: its edges fall where they would have.
            std::vector<int64_t> skipped = rising_edges(after, 480),
                                 expected = rising_edges(rendered, 480);
            ASSERT_EQ(skipped.size(), expected.size());
            ASSERT_GE(skipped.size(), 80u);
            for (size_t i = 0; i < skipped.size(); ++i)
                EXPECT_NEAR(skipped[i], expected[i], 1) << i;
        }
    }
}

}  // namespace
