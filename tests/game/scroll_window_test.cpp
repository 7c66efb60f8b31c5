/*
 * Checks scroll_window in its two families of modes: 1 and 2 move a window sideways by whole
 * bytes, 6 and 7 move it up and down by character rows as the BIOS does. The fixture fills video
 * memory with a pattern and keeps a copy in before, from which each test works out what every byte
 * should be after the call. Sideways moves are also compared with a plain byte loop. Calls with
 * other modes or with limits off the screen must leave the whole memory equal to the copy, so
 * those tests can run many calls on one pattern.
 */
#include "screen/scroll_window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/machine.h"
#include "support/test_host.h"

namespace {

using game::scroll_window;
using Screen = std::array<uint8_t, pc::kVramSize>;

class ScrollWindow : public ::testing::Test {
  protected:
    test::TestHost host;
    Screen before{};

    void SetUp() override {
        test::fresh_machine(host);
        // Every pixel of a line differs from its neighbours, and lines differ from each other.
        for (int i = 0; i < pc::kVramSize; ++i)
            pc::machine().vram[i] = static_cast<uint8_t>(i * 37 + (i >> 8) + 0x1B);
        std::memcpy(before.data(), pc::machine().vram, before.size());
    }
    uint8_t* vram() { return pc::machine().vram; }
    // Reads a saved copy the way the screen shows it, two bits a pixel with the leftmost in the
    // top bits: x = 5 is the second pixel of its byte and is shifted down by 4.
    static uint8_t pixel(const Screen& s, int x, int y) {
        return (s[pc::vram_offset(x, y)] >> (6 - 2 * (x % 4))) & 3;
    }
    bool unchanged() const {
        return std::memcmp(before.data(), pc::machine().vram, before.size()) == 0;
    }
};

// The routine as the game's developer wrote it: one byte at a time, upwards for mode 1 and
// downwards for mode 2. The library version must give the same bytes.
void byte_loop_reference(Screen& s, int mode, int count, int top, int left, int bottom, int right,
                         uint8_t fill) {
    // A character row is 8 lines, 4 in each bank, so it takes 4 * 80 = 320 bytes of a bank.
    int base = top * 320;
    // Bytes that move; the other count bytes are filled. The game's call gives 64 - 20 - 1 + 1 =
    // 44, and a count of the whole width gives 0.
    const int length = right - left - count + 1;
    for (int pair = 0; pair < (bottom - top + 1) * 4; ++pair, base += 80) {
        for (int bank = 0; bank < 2; ++bank) {
            uint8_t* b = s.data() + bank * 8192 + base;
            if (mode == 1) {
                // The source lies to the right, so going upwards reads each byte before it is
                // overwritten. Mode 2 has its source on the left and must go downwards for the
                // same reason.
                for (int i = 0; i < length; ++i) b[left + i] = b[left + count + i];
                for (int i = right - count + 1; i <= right; ++i) b[i] = fill;
            } else {
                for (int i = 0; i < length; ++i) b[right - i] = b[right - count - i];
                for (int i = left + count - 1; i >= left; --i) b[i] = fill;
            }
        }
    }
}

TEST_F(ScrollWindow, GameCallShiftsTheBandFourPixelsLeft) {
    scroll_window(1, 1, 5, 20, 19, 64, 0);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool band = y >= 40 && y <= 159 && x >= 80 && x <= 259;
            int want = pixel(before, x, y);
            if (band) want = x >= 256 ? 0 : pixel(before, x + 4, y);
            ASSERT_EQ(pc::read_pixel(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(ScrollWindow, ModeTwoMovesRightAndFillsTheLeftByte) {
    scroll_window(2, 1, 5, 20, 19, 64, 0xA5);
    for (int y = 38; y <= 161; ++y) {
        const int line = (y % 2) * 8192 + (y / 2) * 80;
        const bool band = y >= 40 && y <= 159;
        for (int b = 0; b < 80; ++b) {
            uint8_t want = before[line + b];
            if (band && b == 20) want = 0xA5;
            if (band && b >= 21 && b <= 64) want = before[line + b - 1];
            ASSERT_EQ(vram()[line + b], want) << "line " << y << " byte " << b;
        }
    }
}

TEST_F(ScrollWindow, CountOfTheWholeWidthFillsTheWindow) {
    // The window is 64 - 20 + 1 = 45 bytes wide, so nothing is left to move.
    scroll_window(1, 45, 5, 20, 19, 64, 0x1FF);  // only the low byte of fill is used
    for (int y = 0; y < 200; ++y) {
        const int line = (y % 2) * 8192 + (y / 2) * 80;
        for (int b = 0; b < 80; ++b) {
            const bool window = y >= 40 && y <= 159 && b >= 20 && b <= 64;
            ASSERT_EQ(vram()[line + b], window ? 0xFF : before[line + b]) << y << "," << b;
        }
    }
}

// Top and bottom are character rows in every mode. Left and right are bytes, up to 79, for modes 1
// and 2, but character columns, up to 39, for modes 6 and 7.
struct Window {
    int mode, count, top, left, bottom, right, fill;
};

TEST_F(ScrollWindow, BlockMovesEqualTheByteLoop) {
    const Window cases[] = {
        {1, 1, 5, 20, 19, 64, 0},   {2, 1, 5, 20, 19, 64, 0},  {1, 3, 0, 0, 24, 79, 0x55},
        {2, 7, 0, 0, 24, 79, 0xAA}, {1, 1, 24, 79, 24, 79, 9}, {2, 1, 3, 10, 3, 10, 9},
        {1, 40, 2, 0, 6, 79, 1},    {2, 79, 10, 1, 12, 79, 2}, {2, 80, 0, 0, 0, 79, 3},
    };
    for (const auto& w : cases) {
        // Restores the pattern that the last case scrolled, so that the reference and the routine
        // start from the same bytes.
        SetUp();
        Screen want = before;
        byte_loop_reference(want, w.mode, w.count, w.top, w.left, w.bottom, w.right,
                            static_cast<uint8_t>(w.fill));
        scroll_window(w.mode, w.count, w.top, w.left, w.bottom, w.right, w.fill);
        EXPECT_EQ(std::memcmp(want.data(), vram(), want.size()), 0)
            << "mode " << w.mode << " count " << w.count << " rows " << w.top << ".." << w.bottom
            << " bytes " << w.left << ".." << w.right;
    }
}

TEST_F(ScrollWindow, OtherModesChangeNothing) {
    // 257 has 1 as its low byte, so it would scroll if the mode were cut down to a byte.
    for (int mode : {0, 3, 4, 5, 8, 9, -1, 257, 32767}) {
        scroll_window(static_cast<int16_t>(mode), 1, 5, 20, 19, 64, 0);
        EXPECT_TRUE(unchanged()) << "mode " << mode;
    }
}

// Windows past the screen or counts the routine cannot do leave video memory alone instead of
// writing outside it.
TEST_F(ScrollWindow, SidewaysCallsOutsideTheLimitsMoveNothing) {
    // A count of 46 is one more than the 45-byte window. A count of 0 also does nothing here,
    // while in modes 6 and 7 it clears the window.
    const Window cases[] = {
        {1, 0, 5, 20, 19, 64, 0},    {1, 46, 5, 20, 19, 64, 0},   {2, -1, 5, 20, 19, 64, 0},
        {1, 1, 5, 20, 25, 64, 0},    {2, 1, 5, 20, 19, 80, 0},    {1, 1, -1, 20, 19, 64, 0},
        {2, 1, 5, -1, 19, 64, 0},    {1, 1, 19, 20, 5, 64, 0},    {1, 1, 5, 64, 19, 20, 0},
        {1, 1, 5, 20, 32767, 64, 0}, {2, 1, 5, 20, 19, 32767, 0},
    };
    for (const auto& w : cases) {
        scroll_window(w.mode, w.count, w.top, w.left, w.bottom, w.right, w.fill);
        EXPECT_TRUE(unchanged()) << "mode " << w.mode << " count " << w.count << " rows " << w.top
                                 << ".." << w.bottom << " bytes " << w.left << ".." << w.right;
    }
}

// The BIOS scroll works in character rows of 8 lines and character columns of 2 bytes.
TEST_F(ScrollWindow, BiosScrollMovesCharacterRows) {
    const Window cases[] = {
        {6, 1, 5, 10, 7, 20, 0xFF}, {7, 1, 5, 10, 7, 20, 0xFF}, {6, 2, 0, 0, 24, 39, 0},
        {7, 3, 20, 0, 24, 39, 0},   {6, 0, 5, 10, 7, 20, 0},    {7, 0, 1, 3, 1, 3, 0},
        {6, 9, 5, 10, 7, 20, 0},
    };
    for (const auto& w : cases) {
        SetUp();
        scroll_window(w.mode, w.count, w.top, w.left, w.bottom, w.right, w.fill);
        const int rows = w.bottom - w.top + 1;
        // A count of 0, or one larger than the window, blanks the whole window: 9 on rows 5 to 7
        // acts as 3.
        const int n = (w.count == 0 || w.count > rows) ? rows : w.count;
        for (int y = 0; y < 200; ++y) {
            const int line = (y % 2) * 8192 + (y / 2) * 80;
            const int row = y / 8;
            for (int b = 0; b < 80; ++b) {
                const bool window =
                    row >= w.top && row <= w.bottom && b >= 2 * w.left && b <= 2 * w.right + 1;
                uint8_t want = before[line + b];
                if (window) {
                    const int from_y = w.mode == 6 ? y + 8 * n : y - 8 * n;
                    // Integer division rounds towards zero, so lines -7 to -1 would pass for row
                    // 0; the test for from_y >= 0 keeps them out.
                    const bool from_inside =
                        from_y / 8 >= w.top && from_y / 8 <= w.bottom && from_y >= 0;
                    // Rows that come in are 0 even in the cases that pass 0xFF: the fill has no
                    // effect in these modes.
                    want = from_inside ? before[(from_y % 2) * 8192 + (from_y / 2) * 80 + b] : 0;
                }
                ASSERT_EQ(vram()[line + b], want)
                    << "mode " << w.mode << " count " << w.count << " line " << y << " byte " << b;
            }
        }
    }
}

TEST_F(ScrollWindow, BiosScrollOutsideTheScreenDoesNothing) {
    const Window cases[] = {
        {6, 1, 0, 0, 25, 39, 0}, {7, 1, 0, 0, 24, 40, 0},  {6, -1, 0, 0, 24, 39, 0},
        {7, 1, 3, 0, 2, 39, 0},  {6, 1, 0, -1, 24, 39, 0},
    };
    for (const auto& w : cases) {
        scroll_window(w.mode, w.count, w.top, w.left, w.bottom, w.right, w.fill);
        EXPECT_TRUE(unchanged()) << "mode " << w.mode;
    }
}

}  // namespace
