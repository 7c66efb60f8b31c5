/*
 * Checks the drawing services by their effect on the emulated video memory. A test opens a mode,
 * draws, then compares either the set of pixels that are not 0 or a raw copy of the memory with
 * what it expects. Drawing settings and screen live in one global machine, so loops that draw case
 * after case reopen the mode each time. read_pixel takes screen coordinates while getpixel counts
 * from the viewport's origin; the two agree as long as the viewport is the full screen.
 */
#include "platform/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/font8x8.h"
#include "platform/machine.h"
#include "platform/services.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// A machine with graphics open in the game's mode 2 and a blank screen.
void open_mode2() {
    // Resetting first drops the settings and pixels of an earlier case. initgraph takes driver and
    // mode by pointer, so both have to be variables.
    pc::reset_machine();
    int16_t driver = pc::CGA, mode = pc::CGAC2;
    pc::initgraph(&driver, &mode, "");
}

// Every pixel of the screen that is not 0.
Pixels lit() {
    // Painting in colour 0 leaves no entry in this set, so erased pixels show as missing ones. The
    // set does not tell which colour a pixel has; tests that care read it separately.
    Pixels p;
    for (int y = 0; y < pc::kScreenH; ++y)
        for (int x = 0; x < pc::kScreenW; ++x)
            if (pc::read_pixel(x, y)) p.insert({x, y});
    return p;
}

// Unlike lit(), this also covers the bytes of each bank that are never shown, so a write that
// strays past the visible rows is noticed.
std::vector<uint8_t> vram_copy() {
    return {pc::machine().vram, pc::machine().vram + pc::kVramSize};
}

// `expected` is every lit pixel of the whole screen, not just a sample of the line. An empty set
// means that nothing may be drawn.
struct LineCase {
    const char* what;
    int style, x1, y1, x2, y2;
    Pixels expected;
};

// A dash is 5 pixels on and 3 off. The pattern starts at the smaller x, but on a vertical line at
// the second point given: from y 10 to 17 it counts up from 17, so 17 to 13 are lit and 12 to 10
// are not. A line with either end off the screen is dropped whole, not clipped.
TEST(Line, PixelsAndPatternPhase) {
    const LineCase cases[] = {
        {"solid diagonal", pc::SOLID_LINE, 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"shallow, given right to left",
         pc::SOLID_LINE,
         6,
         2,
         0,
         0,
         {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
        {"single point", pc::DASHED_LINE, 9, 9, 9, 9, {{9, 9}}},
        {"dashed horizontal from the smaller x",
         pc::DASHED_LINE,
         10,
         5,
         20,
         5,
         {{10, 5}, {11, 5}, {12, 5}, {13, 5}, {14, 5}, {18, 5}, {19, 5}, {20, 5}}},
        {"dashed horizontal given right to left",
         pc::DASHED_LINE,
         20,
         5,
         10,
         5,
         {{10, 5}, {11, 5}, {12, 5}, {13, 5}, {14, 5}, {18, 5}, {19, 5}, {20, 5}}},
        {"dashed vertical downwards starts at the lower end",
         pc::DASHED_LINE,
         7,
         10,
         7,
         17,
         {{7, 13}, {7, 14}, {7, 15}, {7, 16}, {7, 17}}},
        {"dashed vertical upwards starts at the upper end",
         pc::DASHED_LINE,
         7,
         17,
         7,
         10,
         {{7, 10}, {7, 11}, {7, 12}, {7, 13}, {7, 14}}},
        {"dashed diagonal",
         pc::DASHED_LINE,
         9,
         9,
         0,
         0,
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {8, 8}, {9, 9}}},
        {"far corners", pc::SOLID_LINE, 319, 199, 319, 199, {{319, 199}}},
        {"left end off screen", pc::SOLID_LINE, -1, 5, 10, 5, {}},
        {"right end off screen", pc::SOLID_LINE, 300, 5, 320, 5, {}},
        {"lower end off screen", pc::SOLID_LINE, 5, 150, 5, 200, {}},
        {"upper end off screen", pc::SOLID_LINE, 5, -3, 5, 10, {}},
    };
    for (const auto& c : cases) {
        open_mode2();
        pc::setcolor(2);
        // Every case passes thickness 3, yet the expected sets hold lines one pixel wide.
        pc::setlinestyle(c.style, 0, 3);
        pc::line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(lit(), c.expected) << c.what;
        for (const auto& [x, y] : c.expected) EXPECT_EQ(pc::getpixel(x, y), 2) << c.what;
    }
}

TEST(Line, DashedProgressMarkLeavesTheGapUntouched) {
    open_mode2();
    // The column is filled with colour 1 beforehand, so a gap painted with colour 0 can be told
    // from a gap left alone.
    for (int y = 180; y <= 196; ++y) pc::write_pixel(122, y, 1);
    pc::setcolor(3);
    pc::setlinestyle(pc::DASHED_LINE, 0, 1);
    pc::line(122, 182, 122, 194);
    for (int y = 180; y <= 196; ++y) {
        // The 13 pixels from 182 to 194 split into 5 on, 3 off and 5 on, so both ends are lit and
        // the mark looks the same from either end.
        bool dash = (y >= 182 && y <= 186) || (y >= 190 && y <= 194);
        EXPECT_EQ(pc::getpixel(122, y), dash ? 3 : 1) << "y " << y;
    }
}

TEST(Line, ThicknessIsIgnored) {
    open_mode2();
    pc::setlinestyle(pc::SOLID_LINE, 0, 3);
    pc::line(10, 10, 20, 10);
    // x 10 to 20 with both ends included is 11 pixels; a line three pixels thick would give 33.
    EXPECT_EQ(lit().size(), 11u);
}

TEST(Rectangle, FourEdgesOnlyInTheCurrentColour) {
    open_mode2();
    pc::setcolor(2);
    pc::rectangle(78, 18, 260, 174);
    Pixels p = lit();
    // The top and bottom edges have 260 - 78 + 1 = 183 pixels each. The sides add the 155 rows
    // between them, 19 to 173, so that no corner is counted twice.
    EXPECT_EQ(p.size(), 2u * 183 + 2u * 155);
    for (const auto& [x, y] : p) {
        EXPECT_TRUE(x == 78 || x == 260 || y == 18 || y == 174) << x << "," << y;
        EXPECT_EQ(pc::read_pixel(x, y), 2);
    }
    EXPECT_TRUE(p.count({78, 18}) && p.count({260, 174}) && p.count({78, 174}));
}

TEST(Bar, CornersInEitherOrderFillTheSameArea) {
    const std::array<std::array<int, 4>, 4> corners = {
        {{10, 20, 12, 21}, {12, 21, 10, 20}, {12, 20, 10, 21}, {10, 21, 12, 20}}};
    const Pixels expected = {{10, 20}, {11, 20}, {12, 20}, {10, 21}, {11, 21}, {12, 21}};
    for (const auto& c : corners) {
        open_mode2();
        // The drawing colour differs from the fill colour on purpose: bar must use the fill
        // colour, 2.
        pc::setcolor(1);
        pc::setfillstyle(pc::SOLID_FILL, 2);
        pc::bar(c[0], c[1], c[2], c[3]);
        Pixels p = lit();
        EXPECT_EQ(p, expected) << c[0] << "," << c[1] << "," << c[2] << "," << c[3];
        for (const auto& [x, y] : p) EXPECT_EQ(pc::read_pixel(x, y), 2);
    }
}

TEST(Bar, ClipsToTheScreen) {
    open_mode2();
    // Compared as raw memory, because a bar with negative coordinates that wrapped round could
    // also land in bytes that are not shown.
    std::vector<uint8_t> before = vram_copy();
    pc::bar(-5, -5, -1, 10);  // wholly off to the left
    EXPECT_EQ(vram_copy(), before);
    // Only columns 316 to 319 and rows 197 to 199 are on the screen. The colour 3 expected below
    // is the solid fill that a freshly opened mode starts with.
    pc::bar(316, 197, 400, 260);
    EXPECT_EQ(lit().size(), 4u * 3);
    EXPECT_EQ(pc::getpixel(319, 199), 3);
    EXPECT_EQ(pc::getpixel(315, 199), 0);
}

TEST(Bar, EmptyFillPaintsTheBackground) {
    open_mode2();
    pc::bar(0, 0, 9, 9);
    // Style 0 ignores the colour 2 given with it and paints colour 0: the 8 x 8 area from 2 to 9
    // is cleared out of the 10 x 10 square.
    pc::setfillstyle(0, 2);
    pc::bar(2, 2, 9, 9);
    EXPECT_EQ(lit().size(), 100u - 64u);
}

// A w x h image record whose pixel (c, r) is pixel(c, r).
template <typename F>
std::vector<uint8_t> make_image(int w, int h, F pixel) {
    // Four pixels to a byte, and each row starts on a new byte: a width of 5 takes 2 bytes, the
    // second with three unused pixels.
    int stride = (w + 3) / 4;
    std::vector<uint8_t> rec(4 + h * stride, 0);
    // The header holds width - 1 and height - 1 as 16-bit numbers, low byte first.
    rec[0] = static_cast<uint8_t>(w - 1);
    rec[1] = static_cast<uint8_t>((w - 1) >> 8);
    rec[2] = static_cast<uint8_t>(h - 1);
    rec[3] = static_cast<uint8_t>((h - 1) >> 8);
    // The bits are combined with OR, which needs the zeroed buffer and pixel values of 0 to 3; a
    // larger value would spill into the pixel to its left.
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            rec[4 + r * stride + c / 4] |= static_cast<uint8_t>(pixel(c, r) << (6 - 2 * (c % 4)));
    return rec;
}

TEST(PutImage, RasterOperationsOnEveryPair) {
    // Pixel i of a 16-pixel row: destination i / 4, image i % 4.
    struct OpCase {
        int op;
        // One digit for the colour of each pixel i after the operation. Pixel 7 has destination 1
        // and image 3: copy gives 3, XOR gives 2 and AND gives 1.
        const char* result;
    };
    const OpCase cases[] = {
        {pc::COPY_PUT, "0123012301230123"},
        {pc::XOR_PUT, "0123103223013210"},
        {pc::AND_PUT, "0000010100220123"},
    };
    auto img = make_image(16, 1, [](int c, int) { return c % 4; });
    for (const auto& c : cases) {
        // From x 41 each image byte is spread over two screen bytes, so the shifted path has to
        // combine both halves correctly.
        for (int x0 : {40, 41}) {  // on a byte boundary and off it
            open_mode2();
            for (int i = 0; i < 16; ++i) pc::write_pixel(x0 + i, 50, static_cast<uint8_t>(i / 4));
            pc::putimage(x0, 50, img.data(), c.op);
            std::string got;
            for (int i = 0; i < 16; ++i) got += static_cast<char>('0' + pc::getpixel(x0 + i, 50));
            EXPECT_EQ(got, c.result) << "op " << c.op << " at x " << x0;
            // The pixels on either side share screen bytes with the image when x0 is 41; they have
            // to stay as they were.
            EXPECT_EQ(pc::getpixel(x0 - 1, 50), 0);
            EXPECT_EQ(pc::getpixel(x0 + 16, 50), 0);
        }
    }
}

TEST(PutImage, AndThenXorDrawsASpriteOverItsBackground) {
    open_mode2();
    pc::setfillstyle(pc::SOLID_FILL, 1);
    pc::bar(100, 100, 103, 100);
    auto mask = make_image(4, 1, [](int c, int) { return c < 2 ? 0 : 3; });
    auto picture = make_image(4, 1, [](int c, int) { return c < 2 ? 2 : 0; });
    // The order matters. AND with 0 clears a pixel and AND with 3 keeps it; XOR then puts the
    // picture into the cleared pixels. On the left 1 & 0 = 0 and 0 ^ 2 = 2, on the right 1 & 3 = 1
    // and 1 ^ 0 = 1. With XOR first, the mask would wipe out the picture.
    pc::putimage(100, 100, mask.data(), pc::AND_PUT);
    pc::putimage(100, 100, picture.data(), pc::XOR_PUT);
    EXPECT_EQ(pc::getpixel(100, 100), 2);
    EXPECT_EQ(pc::getpixel(101, 100), 2);
    EXPECT_EQ(pc::getpixel(102, 100), 1);
    EXPECT_EQ(pc::getpixel(103, 100), 1);
}

TEST(PutImage, DrawsOnlyItsWidthWhateverThePaddingHolds) {
    for (int x : {40, 41, 43}) {
        open_mode2();
        auto img = make_image(5, 2, [](int c, int) { return c == 4 ? 1 : 2; });
        // The fifth pixel is the top bit pair of the row's second byte; 0x3F sets the three pairs
        // after it. Drawing whole bytes would light three extra pixels on this row.
        img[4 + 1] |= 0x3F;  // padding bits past the fifth pixel of row 0
        pc::putimage(x, 10, img.data(), pc::COPY_PUT);
        Pixels p = lit();
        EXPECT_EQ(p.size(), 10u) << x;
        for (const auto& [px, py] : p) EXPECT_TRUE(px >= x && px < x + 5) << px << " at x " << x;
        EXPECT_EQ(pc::getpixel(x + 4, 11), 1);
    }
}

TEST(PutImage, OffScreenStartsAndRightEdgeAreNotDrawn) {
    auto img = make_image(8, 4, [](int, int) { return 3; });
    // Unlike bar, putimage does not clip on the left, top or right: it draws nothing. At x 313 the
    // eighth column would be 320, one past the edge, and at (-8, -8) the image is off the screen
    // altogether.
    const std::array<std::pair<int, int>, 6> refused = {
        {{-1, 10}, {10, -1}, {320, 10}, {10, 200}, {313, 10}, {-8, -8}}};
    for (const auto& [x, y] : refused) {
        open_mode2();
        pc::putimage(x, y, img.data(), pc::COPY_PUT);
        EXPECT_TRUE(lit().empty()) << x << "," << y;
    }
    open_mode2();
    pc::putimage(312, 10, img.data(), pc::COPY_PUT);  // ends exactly at x 319
    EXPECT_EQ(lit().size(), 32u);
    EXPECT_EQ(pc::getpixel(319, 13), 3);
}

TEST(PutImage, PassingTheBottomIsCut) {
    open_mode2();
    auto img = make_image(8, 4, [](int, int) { return 2; });
    std::vector<uint8_t> before = vram_copy();
    pc::putimage(100, 198, img.data(), pc::COPY_PUT);
    Pixels p = lit();
    // Two of the four rows fit, 198 and 199, with eight pixels each.
    EXPECT_EQ(p.size(), 16u);
    for (const auto& [x, y] : p) EXPECT_TRUE(y == 198 || y == 199) << x << "," << y;
    // Nothing landed in the unseen bytes of either bank.
    std::vector<uint8_t> after = vram_copy();
    // A bank shows 100 rows of 80 bytes, so its bytes from 8000 on are never seen. Row 200 at x
    // 100 would begin at 100 * 80 + 25 = 8025, and lit() could not notice it.
    for (int bank : {0, pc::kBankSize})
        for (int i = 8000; i < pc::kBankSize; ++i) EXPECT_EQ(after[bank + i], before[bank + i]);
}

TEST(GetImage, RecordLayout) {
    open_mode2();
    const int row0[5] = {1, 2, 3, 0, 1};
    for (int c = 0; c < 5; ++c) pc::write_pixel(60 + c, 30, static_cast<uint8_t>(row0[c]));
    pc::write_pixel(60, 31, 3);
    pc::write_pixel(65, 31, 3);  // just past the region: must not show in the padding
    // Filled with 0xAA so that any byte getimage fails to write stands out; the padding has to be
    // written as zeros too.
    std::vector<uint8_t> rec(pc::imagesize(60, 30, 64, 31), 0xAA);
    ASSERT_EQ(rec.size(), 8u);
    pc::getimage(60, 30, 64, 31, rec.data());
    // Width - 1 = 4 and height - 1 = 1, low byte first, then two bytes a row. Colours 1, 2, 3, 0
    // pack to 01 10 11 00 = 0x6C, and the fifth pixel, 1, to 0x40. The second row has only its
    // first pixel, 3, which gives 0xC0.
    const std::vector<uint8_t> expected = {4, 0, 1, 0, 0x6C, 0x40, 0xC0, 0x00};
    EXPECT_EQ(rec, expected);
}

TEST(GetImage, ImageSize) {
    // Both corners are included, so this is 25 x 25: 4 header bytes and 25 rows of 7 bytes. A
    // single pixel still takes a whole byte, which makes 5.
    EXPECT_EQ(pc::imagesize(0, 0, 24, 24), 179u);  // the depot background buffer
    EXPECT_EQ(pc::imagesize(0, 0, 0, 0), 5u);
    EXPECT_EQ(pc::imagesize(0, 0, 3, 9), 14u);
    EXPECT_EQ(pc::imagesize(0, 0, 319, 199), 16004u);
}

TEST(GetImage, RoundTripThroughPutImage) {
    open_mode2();
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x)
            pc::write_pixel(101 + x, 61 + y, static_cast<uint8_t>((x * 7 + y * 3) % 4));
    // The region starts at x 101, the second pixel of a byte, and is put back at x 3, the fourth.
    // Reading and writing therefore shift by different amounts.
    std::vector<uint8_t> rec(pc::imagesize(101, 61, 125, 85));
    pc::getimage(101, 61, 125, 85, rec.data());
    pc::setfillstyle(pc::SOLID_FILL, 0);
    // Clearing the source shows that the copy comes from the record and not from the screen.
    pc::bar(101, 61, 125, 85);
    pc::setfillstyle(pc::SOLID_FILL, 1);
    pc::bar(0, 0, 30, 30);
    pc::putimage(3, 2, rec.data(), pc::COPY_PUT);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x)
            ASSERT_EQ(pc::getpixel(3 + x, 2 + y), (x * 7 + y * 3) % 4) << x << "," << y;
    // The pixels just outside columns 3 to 27 keep the colour 1 painted around the target.
    EXPECT_EQ(pc::getpixel(28, 2), 1);
    EXPECT_EQ(pc::getpixel(2, 2), 1);
}

TEST(GetPixel, OffScreenReadsZero) {
    open_mode2();
    pc::setfillstyle(pc::SOLID_FILL, 3);
    // With every pixel set to 3, a 0 can come only from the range check and not from a blank spot
    // that was read by mistake.
    pc::bar(0, 0, 319, 199);
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {320, 0}, {0, 200}, {-32768, 32767}})
        EXPECT_EQ(pc::getpixel(x, y), 0) << x << "," << y;
    EXPECT_EQ(pc::getpixel(319, 199), 3);
}

// The pixels a character would light with its cell's top left corner at (x, y). The highest bit of
// a row byte is the leftmost pixel. Nothing is clipped, so this suits only cells that lie wholly
// on the screen.
Pixels glyph_pixels(char ch, int x, int y) {
    Pixels p;
    const uint8_t* g = pc::font_glyph(static_cast<uint8_t>(ch));
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (g[r] & (0x80 >> c)) p.insert({x + c, y + r});
    return p;
}

TEST(Text, CharactersSitInEightPixelCells) {
    open_mode2();
    pc::setcolor(2);
    pc::outtextxy(20, 170, "Ab");
    Pixels expected = glyph_pixels('A', 20, 170);
    // The second character begins 8 pixels on, at 28, without any extra spacing.
    expected.merge(glyph_pixels('b', 28, 170));
    EXPECT_EQ(lit(), expected);
    for (const auto& [x, y] : expected) EXPECT_EQ(pc::read_pixel(x, y), 2);
}

TEST(Text, DigitZeroDrawsTheLetterO) {
    open_mode2();
    pc::outtextxy(190, 5, "0");
    EXPECT_EQ(lit(), glyph_pixels('O', 190, 5));
    // Without this the test would prove nothing: if both glyphs were alike, drawing the plain zero
    // would pass as well.
    EXPECT_NE(glyph_pixels('0', 0, 0), glyph_pixels('O', 0, 0));  // the font's own zero differs
}

TEST(Text, OnlyGlyphPixelsAreWrittenSoColourZeroErasesExactly) {
    open_mode2();
    pc::setfillstyle(pc::SOLID_FILL, 1);
    pc::bar(0, 0, 100, 20);  // background the text must not touch
    std::vector<uint8_t> background = vram_copy();
    pc::setcolor(3);
    pc::outtextxy(20, 160, "score");
    pc::outtextxy(20, 170, "12340");
    for (const auto& [x, y] : glyph_pixels('s', 20, 160)) EXPECT_EQ(pc::read_pixel(x, y), 3);
    // Writing the same strings again in colour 0 takes back just the pixels they lit. This
    // restores the memory because the text stood on blank ground; over a picture, the pixels under
    // the glyphs would be lost.
    pc::setcolor(0);
    pc::outtextxy(20, 160, "score");
    pc::outtextxy(20, 170, "12340");
    EXPECT_EQ(vram_copy(), background);
}

TEST(Text, CellsLeavingTheScreenAreSkipped) {
    struct TextCase {
        int x, y;
        const char* text;
        Pixels expected;
    };
    // A cell is drawn whole or not at all: at x 312 it ends at 319, at 313 it would reach 320. A
    // skipped character still takes up its width, so from x -4 the B appears at 4.
    const TextCase cases[] = {
        {312, 0, "AB", glyph_pixels('A', 312, 0)},
        {313, 0, "A", {}},
        {-4, 0, "AB", glyph_pixels('B', 4, 0)},
        {0, 192, "A", glyph_pixels('A', 0, 192)},
        {0, 193, "A", {}},
        {0, -1, "A", {}},
    };
    for (const auto& c : cases) {
        open_mode2();
        pc::outtextxy(c.x, c.y, c.text);
        EXPECT_EQ(lit(), c.expected) << c.x << "," << c.y << " " << c.text;
    }
}

TEST(Font, EveryPrintableGlyphIsDrawnAndDistinct) {
    std::set<std::array<uint8_t, 8>> seen;
    for (int ch = 32; ch <= 126; ++ch) {
        std::array<uint8_t, 8> rows;
        std::memcpy(rows.data(), pc::font_glyph(static_cast<uint8_t>(ch)), 8);
        bool blank = std::all_of(rows.begin(), rows.end(), [](uint8_t b) { return b == 0; });
        EXPECT_EQ(blank, ch == ' ') << "char " << ch;
        // insert reports false for a bitmap already in the set, which is how two characters with
        // the same glyph are found.
        EXPECT_TRUE(seen.insert(rows).second) << "char " << ch << " repeats another glyph";
        // The lowest bit is the rightmost column. Keeping it clear leaves a gap between letters,
        // as the cells follow each other directly.
        for (uint8_t b : rows) EXPECT_EQ(b & 1, 0) << "char " << ch << " touches its neighbour";
    }
    // Codes outside the printable range still have to give eight readable rows, all blank.
    for (int ch : {0, 10, 31, 127, 200, 255}) {
        const uint8_t* g = pc::font_glyph(static_cast<uint8_t>(ch));
        EXPECT_TRUE(std::all_of(g, g + 8, [](uint8_t b) { return b == 0; })) << ch;
    }
}

TEST(Modes, InitgraphSetsTheRegistersOfEachMode) {
    const std::array<std::pair<int16_t, uint8_t>, 4> modes = {
        {{0, 0x10}, {1, 0x30}, {2, 0x00}, {3, 0x20}}};
    for (const auto& [mode, color_select] : modes) {
        pc::reset_machine();
        // 0x5A holds no pixel of colour 0, so the blank screen expected below can only come from
        // initgraph clearing it.
        std::memset(pc::machine().vram, 0x5A, pc::kVramSize);
        int16_t driver = pc::CGA, m = mode;
        pc::initgraph(&driver, &m, "");
        EXPECT_TRUE(pc::machine().graphics);
        // The mode control is the same for all four modes; they differ only in the colour select,
        // and so in the palette.
        EXPECT_EQ(pc::machine().mode_control, 0x2A) << mode;
        EXPECT_EQ(pc::machine().color_select, color_select) << mode;
        EXPECT_EQ(pc::bios_byte(pc::kBiosVideoMode), 4) << mode;
        EXPECT_TRUE(lit().empty()) << mode;
    }
}

TEST(Modes, StartUpModeShowsLightCyanMagentaWhite) {
    pc::reset_machine();
    int16_t driver = pc::CGA, mode = pc::CGAC1;
    EXPECT_EQ(pc::registerfarbgidriver(nullptr), pc::CGA);
    pc::initgraph(&driver, &mode, "");
    EXPECT_EQ(pc::palette_rgb(1), 0x55FFFFu);
    EXPECT_EQ(pc::palette_rgb(2), 0xFF55FFu);
    EXPECT_EQ(pc::palette_rgb(3), 0xFFFFFFu);
}

// First moves every setting away from its starting value, then checks after setgraphmode either
// the stored value or what a drawing call does with it. A setting left at its default here would
// pass even if it were never restored.
TEST(Modes, SetgraphmodeRestoresEverySetting) {
    open_mode2();
    pc::outport(0x3D8, 0x002E);
    pc::setcolor(1);
    pc::setlinestyle(pc::DASHED_LINE, 0, 1);
    pc::setfillstyle(pc::SOLID_FILL, 2);
    pc::settextstyle(pc::DEFAULT_FONT, 1, 4);
    pc::setviewport(80, 20, 255, 172, 1);
    pc::bar(0, 0, 50, 50);
    pc::setgraphmode(2);

    EXPECT_EQ(pc::machine().mode_control, 0x2A);
    EXPECT_EQ(pc::machine().color_select, 0x00);
    EXPECT_TRUE(lit().empty());
    const pc::GraphicsState& g = pc::machine().gfx;
    EXPECT_EQ(g.text_font, 0);
    EXPECT_EQ(g.text_dir, 0);
    EXPECT_EQ(g.text_size, 1);
    EXPECT_EQ(g.cp_x, 0);
    EXPECT_EQ(g.cp_y, 0);
    // Colour 3, solid line, full-screen viewport: a line from the origin is 20 solid pixels.
    pc::line(0, 0, 19, 0);
    // One line tests several settings at once: the dashed style would light 5 + 5 + 4 = 14 of the
    // 20 pixels, and the old viewport would move the start to (80, 20).
    EXPECT_EQ(lit().size(), 20u);
    EXPECT_EQ(pc::read_pixel(0, 0), 3);
    EXPECT_EQ(pc::read_pixel(19, 0), 3);
    // Solid fill in colour 3, reaching the screen's corner.
    pc::bar(318, 198, 319, 199);
    EXPECT_EQ(pc::read_pixel(319, 199), 3);
    // Agrees with read_pixel only if the viewport's origin is back at (0, 0).
    EXPECT_EQ(pc::getpixel(319, 199), 3);
}

TEST(Modes, ClosegraphReturnsToText) {
    open_mode2();
    pc::closegraph();
    EXPECT_FALSE(pc::machine().graphics);
    EXPECT_EQ(pc::bios_byte(pc::kBiosVideoMode), 3);
    EXPECT_EQ(pc::machine().mode_control, 0x29);
}

TEST(Modes, DetectgraphReportsTheAdapter) {
    const std::array<pc::Adapter, 5> adapters = {pc::Adapter::cga, pc::Adapter::vga,
                                                 pc::Adapter::ega, pc::Adapter::hercules,
                                                 pc::Adapter::none};
    for (pc::Adapter a : adapters) {
        pc::reset_machine(a);
        // Values outside the ranges checked below, so a result that detectgraph fails to store is
        // noticed.
        int16_t driver = 99, mode = -99;
        pc::detectgraph(&driver, &mode);
        // The enumerators double as the driver numbers reported. The mode has to be in range even
        // when there is no adapter.
        EXPECT_EQ(driver, static_cast<int16_t>(a));
        EXPECT_GE(mode, 0);
        EXPECT_LE(mode, 5);
    }
}

TEST(Viewport, ClearViewportClearsOnlyItsAreaAndKeepsTheFill) {
    open_mode2();
    pc::setfillstyle(pc::SOLID_FILL, 2);
    pc::bar(0, 0, 319, 199);
    pc::setviewport(80, 20, 255, 172, 0);
    pc::clearviewport();
    // getpixel counts from the viewport's origin, so the full screen is set again before screen
    // positions are read. The points are two opposite corners of the cleared area, which belong to
    // it, and pixels just outside each side.
    pc::setviewport(0, 0, 319, 199, 1);
    for (auto [x, y, v] : {std::array{80, 20, 0},
                           {255, 172, 0},
                           {79, 20, 2},
                           {256, 100, 2},
                           {100, 19, 2},
                           {100, 173, 2}})
        EXPECT_EQ(pc::getpixel(x, y), v) << x << "," << y;
    // The pixel is already 2 from the first bar. If clearviewport had left its own fill behind,
    // this bar would turn it to 0.
    pc::bar(0, 0, 0, 0);
    EXPECT_EQ(pc::getpixel(0, 0), 2);
}

TEST(Viewport, DrawingIsRelativeToItsOrigin) {
    open_mode2();
    pc::setviewport(80, 20, 255, 172, 0);
    pc::line(0, 0, 0, 0);
    pc::setfillstyle(pc::SOLID_FILL, 1);
    pc::bar(1, 1, 1, 1);
    // read_pixel finds the line's point at the origin, 80 + 0 and 20 + 0, and the bar's at (81,
    // 21). getpixel reaches that same bar pixel as (1, 1).
    EXPECT_EQ(pc::read_pixel(80, 20), 3);
    EXPECT_EQ(pc::read_pixel(81, 21), 1);
    EXPECT_EQ(pc::getpixel(1, 1), 1);
    EXPECT_EQ(lit().size(), 2u);
}

TEST(Device, CleardeviceBlanksTheWholeScreen) {
    open_mode2();
    // 0xFF makes every pixel colour 3, in both banks, so a row that was not cleared would show.
    std::memset(pc::machine().vram, 0xFF, pc::kVramSize);
    pc::cleardevice();
    EXPECT_TRUE(lit().empty());
}

}  // namespace
