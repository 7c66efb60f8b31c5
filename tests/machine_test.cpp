/*
 * Checks how a pixel's position maps to bits of the emulated video memory and how the mode
 * registers pick the colours shown. Each test resets the one global machine, acts through the
 * platform services and compares the raw bytes, the registers or the decoded colours with fixed
 * values.
 */
#include "platform/machine.h"

#include <gtest/gtest.h>

#include "platform/services.h"
#include "support/test_host.h"

namespace {

// The offset is x / 4 plus 80 for each earlier pair of rows, plus 8192 on odd rows; the shift is 6
// - 2 * (x % 4). So (5, 3) gives 1 + 80 + 8192 = 8273 and shift 4.
struct PixelCase {
    int x, y, offset, shift;
};

TEST(PixelAddressing, BanksAndBitPositions) {
    const PixelCase cases[] = {
        {0, 0, 0, 6}, {3, 1, 8192, 0}, {319, 199, 16191, 0}, {5, 3, 8273, 4}, {4, 2, 81, 6},
    };
    for (const auto& c : cases) {
        pc::reset_machine();
        EXPECT_EQ(pc::vram_offset(c.x, c.y), c.offset) << c.x << "," << c.y;
        pc::write_pixel(c.x, c.y, 3);
        EXPECT_EQ(pc::machine().vram[c.offset], 3 << c.shift) << c.x << "," << c.y;
        EXPECT_EQ(pc::read_pixel(c.x, c.y), 3);
    }
}

TEST(PixelAddressing, ByteShowsFourPixelsLeftToRight) {
    pc::reset_machine();
    // 0x1B is 00 01 10 11 in bit pairs; the highest pair is the leftmost pixel.
    pc::machine().vram[0] = 0x1B;
    EXPECT_EQ(pc::read_pixel(0, 0), 0);
    EXPECT_EQ(pc::read_pixel(1, 0), 1);
    EXPECT_EQ(pc::read_pixel(2, 0), 2);
    EXPECT_EQ(pc::read_pixel(3, 0), 3);
}

TEST(Palette, TheTwoGameStatesAndStartUpMode) {
    pc::reset_machine();
    pc::enter_graphics_mode(0x2A, 0x00);
    EXPECT_EQ(pc::palette_rgb(1), 0x00AA00u);
    EXPECT_EQ(pc::palette_rgb(2), 0xAA0000u);
    EXPECT_EQ(pc::palette_rgb(3), 0xAA5500u);
    // 0x2E differs from 0x2A in one bit, which turns green and brown into cyan and grey while the
    // colour select stays as it was.
    pc::outport(0x3D8, 0x002E);
    EXPECT_EQ(pc::machine().mode_control, 0x2E);
    EXPECT_EQ(pc::machine().color_select, 0x00);
    EXPECT_EQ(pc::palette_rgb(0), 0x000000u);
    EXPECT_EQ(pc::palette_rgb(1), 0x00AAAAu);
    EXPECT_EQ(pc::palette_rgb(2), 0xAA0000u);
    EXPECT_EQ(pc::palette_rgb(3), 0xAAAAAAu);
    pc::enter_graphics_mode(0x2A, 0x30);  // mode 1: colour set 1, intense
    EXPECT_EQ(pc::palette_rgb(1), 0x55FFFFu);
    EXPECT_EQ(pc::palette_rgb(2), 0xFF55FFu);
    EXPECT_EQ(pc::palette_rgb(3), 0xFFFFFFu);
}

}  // namespace
