#include "screen/put_sprite.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/machine.h"
#include "screen/images.h"
#include "support/screen_checks.h"
#include "support/test_host.h"

namespace {

using game::put_sprite;
using test::image_pixel;

class PutSprite : public ::testing::Test {
  protected:
    test::TestHost host;
    std::array<uint8_t, pc::kVramSize> before{};

    void SetUp() override {
        test::fresh_machine(host);
        game::put_sprite_violations = 0;
    }
    uint8_t* vram() { return pc::machine().vram; }
    // A background where every byte differs from its neighbours and from the images' bytes.
    void pattern() {
        for (int i = 0; i < pc::kVramSize; ++i) vram()[i] = static_cast<uint8_t>(i * 7 + 1);
        std::memcpy(before.data(), vram(), before.size());
    }
    int changed_bytes() const {
        // Compares all of video memory, not just the shown lines, so a stray write to a hidden
        // byte counts too. A byte overwritten with its old value does not.
        int n = 0;
        for (int i = 0; i < pc::kVramSize; ++i) n += pc::machine().vram[i] != before[i];
        return n;
    }
};

TEST_F(PutSprite, ShipRowsLandInAlternatingBanks) {
    pattern();
    put_sprite(26, 101, game::img_ship);
    const int rows_at[4] = {8192 + 4026, 4106, 8192 + 4106, 4186};  // lines 101..104
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(vram()[rows_at[row] + i], game::img_ship[4 + row * 4 + i]) << row << "," << i;
    EXPECT_EQ(changed_bytes(), 16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(pc::read_pixel(104 + x, 101 + y), image_pixel(game::img_ship, x, y));
    EXPECT_EQ(game::put_sprite_violations, 0);
}

TEST_F(PutSprite, SpareShipIconStartsInTheEvenBank) {
    put_sprite(8, 30, game::img_ship);
    EXPECT_EQ(std::memcmp(vram() + 1208, game::img_ship + 4, 4), 0);
    EXPECT_EQ(std::memcmp(vram() + 8192 + 1208, game::img_ship + 8, 4), 0);
    EXPECT_EQ(std::memcmp(vram() + 1288, game::img_ship + 12, 4), 0);
    EXPECT_EQ(std::memcmp(vram() + 8192 + 1288, game::img_ship + 16, 4), 0);
}

TEST_F(PutSprite, BlankIsOpaqueOverRock) {
    // Each 0x55 byte holds four pixels of colour 1, so a blank that let the background through
    // would leave 1s inside the rectangle.
    std::memset(vram(), 0x55, pc::kVramSize);  // all rock
    put_sprite(26, 101, game::img_ship_blank);
    for (int y = 100; y <= 105; ++y) {
        for (int x = 103; x <= 120; ++x) {
            const bool inside = x >= 104 && x <= 119 && y >= 101 && y <= 104;
            EXPECT_EQ(pc::read_pixel(x, y), inside ? 0 : 1) << x << "," << y;
        }
    }
}

TEST_F(PutSprite, EnemyAtColumn63CoversFourPixelsFrom252) {
    put_sprite(63, 43, game::img_enemy2);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(pc::read_pixel(251, 43 + y), 0);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pc::read_pixel(252 + x, 43 + y), image_pixel(game::img_enemy2, x, y));
        EXPECT_EQ(pc::read_pixel(256, 43 + y), 0);
    }
}

// A width that is not a multiple of 4 copies width / 4 bytes a row, and the source moves on by
// that much too, not by the record's row.
TEST_F(PutSprite, ThirteenWideCopiesThreeBytesARow) {
    pattern();
    put_sprite(0, 0, game::img_wreck);
    EXPECT_EQ(std::memcmp(vram(), game::img_wreck + 4, 3), 0);
    EXPECT_EQ(std::memcmp(vram() + 8192, game::img_wreck + 7, 3), 0);
    EXPECT_EQ(vram()[3], before[3]);
    EXPECT_EQ(changed_bytes(), 12);
    put_sprite(77, 0, game::img_wreck);  // 77 + 3 bytes still ends at the line's end
    EXPECT_EQ(game::put_sprite_violations, 0);
}

struct PlaceCase {
    int16_t column, y;
    bool valid;
    int visible_bytes;  // ship bytes that land on the shown 8000 bytes of a bank
};

TEST_F(PutSprite, CallsOffTheScreenAreCountedAndStayInVideoMemory) {
    const PlaceCase cases[] = {
        {76, 196, true, 16},    {0, 0, true, 16},           {77, 100, false, 16},
        {79, 100, false, 16},   {10, 197, false, 12},       {10, 199, false, 4},
        {-1, 100, false, 16},   {10, -1, false, 12},        {10, -3, false, 4},
        {10, -9, false, 0},     {10, 32767, false, 0},      {32767, 10, false, 0},
        {-32768, 10, false, 0}, {-32768, -32768, false, 0},
    };
    for (const auto& c : cases) {
        test::fresh_machine(host);
        game::put_sprite_violations = 0;
        // The blank writes zeros over 0xFF, so counting zero bytes gives the bytes drawn.
        std::memset(vram(), 0xFF, pc::kVramSize);
        put_sprite(c.column, c.y, game::img_ship_blank);
        EXPECT_EQ(game::put_sprite_violations, c.valid ? 0 : 1) << c.column << "," << c.y;
        int shown = 0;
        for (int bank = 0; bank < 2; ++bank)
            for (int i = 0; i < 8000; ++i) shown += vram()[bank * 8192 + i] == 0;
        EXPECT_EQ(shown, c.visible_bytes) << c.column << "," << c.y;
    }
}

TEST_F(PutSprite, LastLinesOfTheScreenAreReachable) {
    put_sprite(76, 196, game::img_ship);
    EXPECT_EQ(std::memcmp(vram() + 8192 + 7996, game::img_ship + 16, 4), 0);  // line 199
    EXPECT_EQ(pc::read_pixel(319, 199), image_pixel(game::img_ship, 15, 3));
}

}  // namespace
