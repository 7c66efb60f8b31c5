/*
 * Checks the emulated CGA graphics memory, palette and mode switches, and the start-up values of
 * the BIOS data area. The tests share the one machine behind pc::machine(), so each resets it
 * before use, and those that loop over adapters or addresses reset it again per case. Calls such
 * as write_pixel and outport change that state. Results are read back through calls and, in
 * places, from the raw bytes too, so an error that write_pixel and read_pixel had in common would
 * still show.
 */
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/services.h"
#include "support/test_host.h"

namespace {

struct PixelCase {
    int x, y, offset, shift;
};

// Even rows start at offset 0, odd rows at 8192, with 80 bytes a row and four pixels a byte. So
// (5, 3) is 8192 + 80 + 1 = 8273, and its shift is 6 - 2 * (5 % 4) = 4.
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
    // 1Bh is 00 01 10 11 in binary: the leftmost pixel sits in the top two bits.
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
    // 2Eh differs from 2Ah only in bit 2, which selects the cyan, red and grey set. On a PC a word
    // write also sends its high byte, here 00h, to the next port, 3D9h, the colour select
    // register.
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

TEST(PixelAddressing, OffScreenWritesChangeNothing) {
    pc::reset_machine();
    // Without a bounds check (320, 0) would give offset 80, the byte of pixel (0, 2), so the whole
    // memory is scanned afterwards for a stray write.
    for (auto [x, y] : {std::pair{-1, 0}, {320, 0}, {0, -1}, {0, 200}, {321, 199}}) {
        pc::write_pixel(x, y, 3);
        EXPECT_EQ(pc::read_pixel(x, y), 0);
    }
    for (uint8_t b : pc::machine().vram) ASSERT_EQ(b, 0);
}

TEST(Palette, SwitchKeepsEveryPixelIndex) {
    pc::reset_machine();
    pc::enter_graphics_mode(0x2A, 0x00);
    for (int x = 0; x < 8; ++x) pc::write_pixel(x, 7, static_cast<uint8_t>(x % 4));
    pc::outport(0x3D8, 0x002E);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pc::read_pixel(x, 7), x % 4);
}

TEST(Modes, TextModeClearsTheScreenAndRestoresTheCursorShape) {
    struct ModeCase {
        pc::Adapter adapter;
        uint8_t bios_mode, start, end;
    };
    const ModeCase cases[] = {{pc::Adapter::vga, 3, 6, 7}, {pc::Adapter::hercules, 7, 11, 12}};
    for (const auto& c : cases) {
        pc::reset_machine(c.adapter);
        pc::set_cursor_type(0x20, 0);  // hidden
        pc::cputs("stale");
        pc::enter_graphics_mode(0x2A, 0x30);
        EXPECT_EQ(pc::bios_byte(pc::kBiosVideoMode), 4);
        pc::enter_text_mode();
        EXPECT_EQ(pc::bios_byte(pc::kBiosVideoMode), c.bios_mode);
        EXPECT_EQ(pc::machine().cursor_start, c.start);
        EXPECT_EQ(pc::machine().cursor_end, c.end);
        EXPECT_EQ(pc::text_row(0), std::string(80, ' '));
        EXPECT_FALSE(pc::machine().graphics);
    }
}

TEST(BiosDataArea, StartUpValues) {
    struct AdapterCase {
        pc::Adapter adapter;
        bool mono;
    };
    for (auto c :
         {AdapterCase{pc::Adapter::cga, false}, AdapterCase{pc::Adapter::hercules, true}}) {
        pc::reset_machine(c.adapter);
        EXPECT_EQ((pc::bios_byte(pc::kBiosEquipment) & 0x30) == 0x30, c.mono);
        // Equal head and tail mean an empty keyboard ring; 1Eh to 3Eh is 32 bytes, or sixteen
        // two-byte keys.
        EXPECT_EQ(pc::bios_word(pc::kBiosKbdHead), 0x1E);
        EXPECT_EQ(pc::bios_word(pc::kBiosKbdTail), 0x1E);
        EXPECT_EQ(pc::bios_word(pc::kBiosKbdStartPtr), 0x1E);
        EXPECT_EQ(pc::bios_word(pc::kBiosKbdEndPtr), 0x3E);
    }
}

}  // namespace
