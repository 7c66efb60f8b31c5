// The PCX writer and reader: every layout survives a round trip, and the decoding rules where
// decoders disagree (runs across lines, zero runs, odd lines, padding, the 256-colour palette).
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "platform/machine.h"
#include "platform/pcx_decode.h"
#include "platform/pcx_encode.h"
#include "support/pcx_fixtures.h"

namespace {

struct Layout {
    int bits_per_pixel;
    int planes;
};

// What a written pixel must read back as: the index itself for the screen's own layout, else
// its colour.
uint32_t expected_value(const pc::PcxImage& im, size_t i) {
    uint32_t v = im.pixels[i];
    if (im.bits_per_pixel == 2 && im.planes == 1) return v;
    if (im.bits_per_pixel == 8 && im.planes == 3) return v;
    return im.palette[v];
}

class PcxRoundTrip : public ::testing::TestWithParam<Layout> {};

TEST_P(PcxRoundTrip, ReadsBackWhatWasWritten) {
    auto [bpp, planes] = GetParam();
    // Odd sizes: pad bits in the last byte and a pad byte at the end of some lines.
    for (auto [w, h] : {std::pair{37, 9}, std::pair{1, 1}, std::pair{320, 200}}) {
        pc::PcxImage im = pcx_fixtures::sample(w, h, bpp, planes);
        pc::PcxPicture pic;
        ASSERT_EQ(pc::pcx_decode_file_bytes(pc::pcx_encode(im), pic), pc::PcxStatus::ok);
        ASSERT_EQ(pic.width, w);
        ASSERT_EQ(pic.height, h);
        EXPECT_EQ(pic.native, bpp == 2 && planes == 1);
        for (size_t i = 0; i < im.pixels.size(); ++i)
            ASSERT_EQ(pic.pixels[i], expected_value(im, i)) << w << "x" << h << " pixel " << i;
    }
}

TEST_P(PcxRoundTrip, LargerPictureIsCutToTheScreen) {
    auto [bpp, planes] = GetParam();
    pc::PcxImage im = pcx_fixtures::sample(333, 211, bpp, planes);
    pc::PcxPicture pic;
    ASSERT_EQ(pc::pcx_decode_file_bytes(pc::pcx_encode(im), pic), pc::PcxStatus::ok);
    ASSERT_EQ(pic.width, 320);
    ASSERT_EQ(pic.height, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(pic.pixels[y * 320 + x],
                      expected_value(im, static_cast<size_t>(y) * 333 + x));
}

INSTANTIATE_TEST_SUITE_P(Layouts, PcxRoundTrip,
                         ::testing::Values(Layout{1, 1}, Layout{1, 2}, Layout{1, 3}, Layout{1, 4},
                                           Layout{2, 1}, Layout{4, 1}, Layout{8, 1}, Layout{8, 3}),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             return std::to_string(info.param.bits_per_pixel) + "bit" +
                                    std::to_string(info.param.planes) + "plane";
                         });

// A header for hand-made data: the window (0,0)-(w-1,h-1) unless moved, no palette.
std::vector<uint8_t> header(int w, int h, int bpp, int planes, int bytes_per_line,
                            int version = 5) {
    std::vector<uint8_t> b(pc::kPcxHeaderSize, 0);
    b[0] = 0x0A;
    b[1] = static_cast<uint8_t>(version);
    b[2] = 1;
    b[3] = static_cast<uint8_t>(bpp);
    pcx_fixtures::set_word(b, 8, static_cast<uint16_t>(w - 1));
    pcx_fixtures::set_word(b, 10, static_cast<uint16_t>(h - 1));
    b[65] = static_cast<uint8_t>(planes);
    pcx_fixtures::set_word(b, 66, static_cast<uint16_t>(bytes_per_line));
    return b;
}

std::vector<uint8_t> cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct RuleCase {
    const char* name;
    int width, height, bytes_per_line;
    std::vector<uint8_t> data;
    std::vector<uint32_t> pixels;  // colour indices, row by row
};

class PcxDecodeRule : public ::testing::TestWithParam<RuleCase> {};

// Bytes 1Bh and E4h (written C1h E4h, as it is C0h or more) hold the pixels 0 1 2 3 and 3 2 1 0.
TEST_P(PcxDecodeRule, NativePixels) {
    const RuleCase& c = GetParam();
    pc::PcxPicture pic;
    ASSERT_EQ(pc::pcx_decode_file_bytes(
                  cat(header(c.width, c.height, 2, 1, c.bytes_per_line), c.data), pic),
              pc::PcxStatus::ok);
    EXPECT_EQ(pic.width, c.width);
    EXPECT_EQ(pic.pixels, c.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PcxDecodeRule,
    ::testing::Values(
        RuleCase{"run_carries_into_next_line",
                 8,
                 2,
                 2,
                 {0xC3, 0x1B, 0xC1, 0xE4},
                 {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 3, 2, 1, 0}},
        RuleCase{"run_of_zero_gives_nothing",
                 4,
                 2,
                 2,
                 {0xC0, 0x55, 0xC2, 0x1B, 0xC0, 0xFF, 0xC1, 0xE4, 0x00},
                 {0, 1, 2, 3, 3, 2, 1, 0}},
        RuleCase{"odd_line_padding_ignored",
                 4,
                 2,
                 3,
                 {0x1B, 0xC2, 0xFF, 0xC1, 0xE4, 0x00, 0xC1, 0xC7},
                 {0, 1, 2, 3, 3, 2, 1, 0}},
        RuleCase{
            "bits_past_width_ignored", 3, 2, 2, {0x1B, 0x00, 0xC1, 0xE4, 0x00}, {0, 1, 2, 3, 2, 1}},
        RuleCase{"run_past_picture_end", 4, 1, 2, {0xFF, 0xE4}, {3, 2, 1, 0}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

TEST(PcxDecode, CutShortDataKeepsTheCompleteLines) {
    std::vector<uint8_t> file = cat(header(4, 3, 2, 1, 2), {0x1B, 0x00, 0xC1, 0xE4, 0x00, 0xFF});
    pc::PcxPicture pic;
    EXPECT_EQ(pc::pcx_decode_file_bytes(file, pic), pc::PcxStatus::truncated);
    EXPECT_EQ(pic.height, 2);
    EXPECT_EQ(pic.pixels, (std::vector<uint32_t>{0, 1, 2, 3, 3, 2, 1, 0}));
}

std::vector<uint8_t> with_trailer(std::vector<uint8_t> file, uint8_t mark) {
    std::vector<uint8_t> t(pc::kPcxTrailerSize, 0);
    t[0] = mark;
    for (int i = 0; i < 256; ++i) {
        t[1 + 3 * i] = static_cast<uint8_t>(i);
        t[2 + 3 * i] = 0x80;
        t[3 + 3 * i] = static_cast<uint8_t>(255 - i);
    }
    return cat(std::move(file), t);
}

TEST(PcxDecode, TwoHundredFiftySixColoursFromTheEndOfTheFile) {
    std::vector<uint8_t> file = header(2, 1, 8, 1, 2);
    for (int i = 0; i < 48; ++i) file[16 + i] = static_cast<uint8_t>(0x10 * (i / 3));  // grey ramp
    file = cat(file, {0x05, 0xC1, 0xC8});  // pixel values 5 and 200

    pc::PcxPicture pic;
    ASSERT_EQ(pc::pcx_decode_file_bytes(with_trailer(file, 0x0C), pic), pc::PcxStatus::ok);
    EXPECT_EQ(pic.pixels, (std::vector<uint32_t>{0x0580FA, 0xC88037}));

    // Without the mark, or without the trailer, the header's colours serve.
    for (const auto& f : {with_trailer(file, 0x0D), file}) {
        ASSERT_EQ(pc::pcx_decode_file_bytes(f, pic), pc::PcxStatus::ok);
        EXPECT_EQ(pic.pixels, (std::vector<uint32_t>{0x505050, 0x808080}));
    }
}

TEST(PcxDecode, PalettesOfFilesThatCarryNone) {
    pc::PcxPicture pic;
    // Two colours with no two colours given: black and white.
    ASSERT_EQ(pc::pcx_decode_file_bytes(cat(header(2, 1, 1, 1, 2), {0x40, 0x00}), pic),
              pc::PcxStatus::ok);
    EXPECT_EQ(pic.pixels, (std::vector<uint32_t>{0x000000, 0xFFFFFF}));
    // Version 3 has no palette: the standard sixteen colours.
    ASSERT_EQ(pc::pcx_decode_file_bytes(cat(header(2, 1, 4, 1, 2, 3), {0x1E, 0x00}), pic),
              pc::PcxStatus::ok);
    EXPECT_EQ(pic.pixels, (std::vector<uint32_t>{pc::text_rgb(1), pc::text_rgb(14)}));
}

TEST(PcxDecode, WriterRunsNeverCrossLines) {
    // Two lines of one colour: each line must be its own run (63 bytes at most per run).
    pc::PcxImage im{200, 2, 8, 1, std::vector<uint32_t>(400, 7), std::vector<uint32_t>(256, 0)};
    std::vector<uint8_t> file = pc::pcx_encode(im);
    const std::vector<uint8_t> line = {0xFF, 7, 0xFF, 7, 0xFF, 7, 0xCB, 7};  // 63 + 63 + 63 + 11
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 128, file.begin() + 136), line);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 136, file.begin() + 144), line);
}

// A file read a few bytes at a time decodes as when it is held whole: runs, their values and
// the bytes that stand for themselves may each fall at the end of a piece.
TEST(PcxDecode, DataInSmallPiecesDecodesAsWhole) {
    for (const pcx_fixtures::Fixture& f : pcx_fixtures::fixtures()) {
        pc::PcxHeader h;
        if (!pc::pcx_parse_header(f.bytes, h) || pc::pcx_check_header(h) != pc::PcxStatus::ok)
            continue;
        pc::PcxPicture whole;
        const pc::PcxStatus expected = pc::pcx_decode(f.bytes, {}, whole);
        for (size_t size : {1, 2, 3, 7, 64}) {
            std::span<const uint8_t> data = std::span(f.bytes).subspan(pc::kPcxHeaderSize);
            pc::PcxSource pieces = [&] {
                std::span<const uint8_t> piece = data.first(std::min(size, data.size()));
                data = data.subspan(piece.size());
                return piece;
            };
            pc::PcxPicture pic;
            EXPECT_EQ(pc::pcx_decode_lines(h, {}, pieces, pic), expected) << f.name << " " << size;
            EXPECT_EQ(pic.height, whole.height) << f.name << " " << size;
            EXPECT_EQ(pic.pixels, whole.pixels) << f.name << " " << size;
        }
    }
}

struct NearestCase {
    uint32_t rgb;
    uint8_t index;
};

TEST(PcxDecode, NearestColourOfTheCyanRedGreyPalette) {
    const uint32_t pal[4] = {0x000000, 0x00AAAA, 0xAA0000, 0xAAAAAA};
    const NearestCase cases[] = {
        {0x000000, 0}, {0x00AAAA, 1}, {0xAA0000, 2},
        {0xAAAAAA, 3}, {0xFFFFFF, 3},  // white: light grey
        {0x0000FF, 1},                 // blue: cyan
        {0xAA5500, 2},                 // brown: red
        {0x00CC88, 1},                 // sea green: cyan
        {0x555555, 0},                 // halfway between black and grey: the lower index
        {0xFF55FF, 3},                 // light magenta: grey
    };
    for (const auto& c : cases)
        EXPECT_EQ(pc::pcx_nearest_colour(c.rgb, pal), c.index) << std::hex << c.rgb;
}

// Many colours, met again and again in any order: each pixel still gets the nearest of its own.
TEST(PcxDecode, DrawnColoursAreEachTheNearest) {
    pc::reset_machine();
    pc::enter_graphics_mode(0x2A, 0x30);
    uint32_t pal[4];
    for (int i = 0; i < 4; ++i) pal[i] = pc::palette_rgb(i);
    pc::PcxPicture pic;
    pic.width = 320;
    pic.height = 6;
    uint32_t noise = 5;
    for (int i = 0; i < pic.width * pic.height; ++i) {
        noise = noise * 1103515245 + 12345;
        pic.pixels.push_back(((noise >> 16) % 1000) * 0x10B3C5u & 0xFFFFFF);
    }
    pc::pcx_draw(pic, 0, 0);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            ASSERT_EQ(pc::read_pixel(x, y), pc::pcx_nearest_colour(pic.pixels[y * 320 + x], pal))
                << x << "," << y;
}

}  // namespace
