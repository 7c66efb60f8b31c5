/*
 * Checks packed picture records: a four-byte header with width and height, then rows of 2-bit
 * pixels padded to whole bytes. The small readers below decode a record straight from its bytes,
 * so the tests do not lean on the drawing code. Expected sizes drive the header and padding tests,
 * rows written as digit strings pin the pictures, and the mask test compares images with their
 * masks pixel by pixel.
 */
#include "screen/images.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::enemy_images;

// The header stores each size minus one, low byte first: the wreck's 12, 0 gives 12 + 1 = 13.
int width(const uint8_t* r) {
    return (r[0] | r[1] << 8) + 1;
}
int height(const uint8_t* r) {
    return (r[2] | r[3] << 8) + 1;
}
// Rounds up to whole bytes at four pixels each: 13 pixels give 16 / 4 = 4 and 20 give 23 / 4 = 5.
int row_bytes(const uint8_t* r) {
    return (width(r) + 3) / 4;
}
// Pixel x of row y, also past the width (the padding bits of the row's last byte).
int pixel(const uint8_t* r, int x, int y) {
    // The pixels start after the 4 header bytes, and the shift runs 6, 4, 2, 0 from left to right.
    // For x 5 of the ship's row 0 the byte is 0xA8 and the shift 4, giving 2.
    return (r[4 + y * row_bytes(r) + x / 4] >> (6 - 2 * (x % 4))) & 3;
}
std::string row_text(const uint8_t* r, int y) {
    std::string s;
    for (int x = 0; x < width(r); ++x) s += static_cast<char>('0' + pixel(r, x, y));
    return s;
}

struct Named {
    const char* name;
    const uint8_t* image;
    int w, h;
};

// The sizes are written out by hand rather than read from the records, so a wrong header cannot
// agree with itself.
const Named kAll[] = {
    {"enemy0", game::img_enemy0, 4, 4},
    {"enemy1", game::img_enemy1, 4, 4},
    {"enemy2", game::img_enemy2, 4, 4},
    {"blank4", game::img_blank4, 4, 4},
    {"spark", game::img_spark, 4, 4},
    {"ship", game::img_ship, 16, 4},
    {"ship_blank", game::img_ship_blank, 16, 4},
    {"wreck", game::img_wreck, 13, 4},
    {"wreck_mask", game::img_wreck_mask, 13, 4},
    {"blast", game::img_blast, 20, 8},
    {"blast_mask", game::img_blast_mask, 20, 8},
    {"depot", game::img_depot, 8, 12},
    {"depot_mask", game::img_depot_mask, 8, 12},
    {"boom", game::img_boom, 24, 24},
    {"boom_mask", game::img_boom_mask, 24, 24},
};

TEST(ImageRecords, HeaderHoldsSizeMinusOneLittleEndian) {
    for (const auto& n : kAll) {
        EXPECT_EQ(n.image[0], n.w - 1) << n.name;
        EXPECT_EQ(n.image[1], 0) << n.name;
        EXPECT_EQ(n.image[2], n.h - 1) << n.name;
        EXPECT_EQ(n.image[3], 0) << n.name;
    }
}

// Only the two 13-pixel pictures reach the inner check, at x 13 to 15; the other widths are
// multiples of 4 and have no padding.
TEST(ImageRecords, BitsPastTheWidthAreZero) {
    EXPECT_EQ(row_bytes(game::img_wreck), 4);  // 13 pixels take 4 bytes a row
    for (const auto& n : kAll)
        for (int y = 0; y < n.h; ++y)
            for (int x = n.w; x < row_bytes(n.image) * 4; ++x)
                EXPECT_EQ(pixel(n.image, x, y), 0) << n.name << " row " << y << " x " << x;
}

struct RowCase {
    const char* name;
    const uint8_t* image;
    int row;
    const char* text;
};

// Rows chosen to cover every image, first and last rows, and every byte of the wide ones.
TEST(ImageRecords, RowsShowThePictures) {
    const RowCase cases[] = {
        {"enemy0", game::img_enemy0, 1, "0110"},
        {"enemy0", game::img_enemy0, 2, "3030"},
        {"enemy1", game::img_enemy1, 0, "2020"},
        {"enemy1", game::img_enemy1, 1, "0100"},
        {"enemy2", game::img_enemy2, 1, "3231"},
        {"enemy2", game::img_enemy2, 3, "0222"},
        {"blank4", game::img_blank4, 2, "0000"},
        {"spark", game::img_spark, 1, "2323"},
        {"spark", game::img_spark, 2, "0323"},
        {"ship", game::img_ship, 0, "0000222000000000"},
        {"ship", game::img_ship, 1, "0222222300000000"},
        {"ship", game::img_ship, 2, "2333222333322200"},
        {"ship", game::img_ship, 3, "0222222222222222"},
        {"ship_blank", game::img_ship_blank, 3, "0000000000000000"},
        {"wreck", game::img_wreck, 0, "0032302030200"},
        {"wreck", game::img_wreck, 3, "0202332320230"},
        {"wreck_mask", game::img_wreck_mask, 2, "0000300300000"},
        {"blast", game::img_blast, 4, "02330323033203320322"},
        {"blast", game::img_blast, 7, "00000320200022300000"},
        {"blast_mask", game::img_blast_mask, 0, "33333300303330333333"},
        {"blast_mask", game::img_blast_mask, 4, "30000000300030003000"},
        {"depot", game::img_depot, 3, "22121322"},
        {"depot", game::img_depot, 11, "01300310"},
        {"depot_mask", game::img_depot_mask, 0, "33000033"},
        {"depot_mask", game::img_depot_mask, 7, "30033003"},
        {"boom", game::img_boom, 0, "000000002000002300020000"},
        {"boom", game::img_boom, 13, "220303202122230222202300"},
        {"boom", game::img_boom, 23, "000000003200120000000000"},
        {"boom_mask", game::img_boom_mask, 8, "000300000000030300000000"},
        {"boom_mask", game::img_boom_mask, 23, "333333330033003333333333"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(row_text(c.image, c.row), c.text) << c.name << " row " << c.row;
}

// Looks at raw bytes instead of going through pixel(), so a bit order mistaken in both the reader
// and the data cannot pass.
TEST(ImageRecords, PackingPutsTheLeftmostPixelInTheTopBits) {
    // "0000222000000000" -> 00 00 00 00 | 10 10 10 00 | 0 | 0
    EXPECT_EQ(game::img_ship[4], 0x00);
    EXPECT_EQ(game::img_ship[5], 0xA8);
    EXPECT_EQ(game::img_ship[6], 0x00);
    // "3030" -> 11 00 11 00
    EXPECT_EQ(game::img_enemy0[4], 0xCC);
}

// Colour 0 passes as well, as the empty part around the ship; only 1 is refused.
TEST(ImageRecords, ShipHoldsOnlyColoursTwoAndThree) {
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_NE(pixel(game::img_ship, x, y), 1) << x << "," << y;
}

struct MaskPair {
    const char* name;
    const uint8_t* image;
    const uint8_t* mask;
};

// A mask pixel is 3 exactly where the image is 0; the blast's one exception is row 4 column 4,
// where the mask is 0 over a 0 of the image so that pixel turns black.
TEST(ImageRecords, MasksShowTheBackgroundExactlyWhereTheImageIsZero) {
    const MaskPair pairs[] = {
        {"wreck", game::img_wreck, game::img_wreck_mask},
        {"blast", game::img_blast, game::img_blast_mask},
        {"depot", game::img_depot, game::img_depot_mask},
        {"boom", game::img_boom, game::img_boom_mask},
    };
    for (const auto& p : pairs) {
        // The loops below take their bounds from the image and use them on the mask too, so
        // differing sizes must end the test first.
        ASSERT_EQ(width(p.image), width(p.mask)) << p.name;
        ASSERT_EQ(height(p.image), height(p.mask)) << p.name;
        int exceptions = 0;
        for (int y = 0; y < height(p.image); ++y) {
            for (int x = 0; x < width(p.image); ++x) {
                const int m = pixel(p.mask, x, y);
                const int i = pixel(p.image, x, y);
                // With a mask combined by AND, 3 keeps the background pixel and 0 clears it; 1 or
                // 2 would keep just one of its bits.
                ASSERT_TRUE(m == 0 || m == 3) << p.name << " " << x << "," << y;
                // True when the two disagree: at the blast's column 4, row 4 both are 0, so the
                // left side is false and the right side true.
                if ((m == 3) != (i == 0)) {
                    ++exceptions;
                    EXPECT_TRUE(p.image == game::img_blast && x == 4 && y == 4 && m == 0)
                        << p.name << " " << x << "," << y;
                }
            }
        }
        // The count makes the blast's exception required, not merely allowed.
        EXPECT_EQ(exceptions, p.image == game::img_blast ? 1 : 0) << p.name;
    }
}

// Compares addresses, not bytes: the table is indexed by an enemy's kind and must point at these
// very records.
TEST(ImageRecords, EnemyPicturesByKind) {
    EXPECT_EQ(enemy_images[0], game::img_enemy0);
    EXPECT_EQ(enemy_images[1], game::img_enemy1);
    EXPECT_EQ(enemy_images[2], game::img_enemy2);
}

}  // namespace
