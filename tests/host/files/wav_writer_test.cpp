// The WAV written as it is rendered: a player's header, samples in the order they came, and a
// failed write that says so.
#include "host/files/wav_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Rewinds first, because the writer leaves the position wherever its last write or header update
// put it; the stream stays open for the caller to close.
std::vector<unsigned char> contents(std::FILE* f) {
    std::vector<unsigned char> b;
    std::rewind(f);
    // The int keeps a 0xFF byte apart from EOF.
    for (int c; (c = std::fgetc(f)) != EOF;) b.push_back(static_cast<unsigned char>(c));
    return b;
}

TEST(WavWriter, HeaderSizesCountEverySampleWrittenInPieces) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    host::WavWriter wav;
    ASSERT_TRUE(wav.begin(f, 48000));
    // Three pieces of 3, 2 and 10000 samples, with both 16-bit extremes among them, so the header
    // total must add up over calls.
    std::vector<int16_t> first = {0, 1, -1}, second = {32767, -32768}, many(10000, -2);
    ASSERT_TRUE(wav.write(first));
    ASSERT_TRUE(wav.write(second));
    ASSERT_TRUE(wav.write(many));
    ASSERT_TRUE(wav.end());
    EXPECT_EQ(wav.samples(), 10005);
    std::vector<unsigned char> b = contents(f);
    std::fclose(f);

    // Two bytes a sample: 20010 bytes of data, a file of 20054, and 20046 in the RIFF size, which
    // leaves out its own first 8 bytes.
    const uint32_t data = 2 * 10005;
    ASSERT_EQ(b.size(), 44u + data);
    auto u32 = [&](int o) {
        // The top byte is widened before the shift, so a value of 0x80 or more cannot run into the
        // sign bit of an int.
        return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | uint32_t(b[o + 3]) << 24;
    };
    auto u16 = [&](size_t o) { return static_cast<uint16_t>(b[o] | b[o + 1] << 8); };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(u32(4), 36u + data);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(22), 1);  // mono
    EXPECT_EQ(u32(24), 48000u);
    EXPECT_EQ(u32(28), 96000u);
    EXPECT_EQ(u16(32), 2);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(u32(40), data);
    std::vector<int16_t> want = {0, 1, -1, 32767, -32768, -2};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(int16_t(u16(44 + 2 * i)), want[i]) << i;
    EXPECT_EQ(int16_t(u16(b.size() - 2)), -2);
}

TEST(WavWriter, AFullDiskIsReported) {
    std::FILE* f = std::fopen("/dev/full", "wb");
    if (!f) GTEST_SKIP() << "no /dev/full";
    host::WavWriter wav;
    std::vector<int16_t> second(48000, 7);
    // Buffered output may fail only when it is flushed, so the failure may come from whichever of
    // the three calls meets it first.
    bool ok = wav.begin(f, 48000) && wav.write(second) && wav.end();
    std::fclose(f);
    EXPECT_FALSE(ok);
}

}  // namespace
