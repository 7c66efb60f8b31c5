// The fifteen sprite pictures, written one digit (colour index) per pixel and packed at compile
// time into image records, so the tables below read like the pictures they are.
#include "screen/images.h"

#include <array>
#include <cstddef>

namespace game {
namespace {

// One picture as a run of bytes. Width and height are part of the type, so the compiler fixes the
// size, and readers that get only a plain pointer must take the size from the 4 header bytes.
template <int W, int H>
struct Record {
    // Rounded up to whole bytes: 16 pixels take 4 bytes, and 13 pixels take 4 as well, with a
    // single pixel in the last.
    static constexpr int kRowBytes = (W + 3) / 4;
    // The braces zero the array. pack depends on that, because it only sets bits and never clears
    // the spare ones at a row's end.
    std::array<uint8_t, 4 + H * kRowBytes> bytes{};
};

// Packs rows of digits '0'..'3' into a record: width - 1 and height - 1 as little-endian words,
// then each row with its leftmost pixel in bits 7-6 and the bits past the width left 0.
// A wrong digit or a row of the wrong length stops the compile (a throw is not a constant
// expression).
template <int W, int H>
constexpr Record<W, H> pack(const char* const (&rows)[H]) {
    // A size of 0 would be stored as FFFFh in the header, since size - 1 is what goes in.
    static_assert(W >= 1 && H >= 1);
    Record<W, H> r;
    // For the 16 by 4 ship the header comes out as 15, 0, 3, 0.
    r.bytes[0] = static_cast<uint8_t>((W - 1) & 0xFF);
    r.bytes[1] = static_cast<uint8_t>((W - 1) >> 8);
    r.bytes[2] = static_cast<uint8_t>((H - 1) & 0xFF);
    r.bytes[3] = static_cast<uint8_t>((H - 1) >> 8);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const char c = rows[y][x];
            // Catches short rows too: their terminating zero is below '0', so the loop stops
            // before it reads past the string.
            if (c < '0' || c > '3') throw "pixel digit must be 0..3";
            // In boom, with 6 bytes a row, the pixel at x = 5, y = 2 goes to byte 4 + 2 * 6 + 1 =
            // 17, in bits 5-4.
            const int at = 4 + y * Record<W, H>::kRowBytes + x / 4;
            r.bytes[at] = static_cast<uint8_t>(r.bytes[at] | ((c - '0') << (6 - 2 * (x % 4))));
        }
        if (rows[y][W] != '\0') throw "row longer than the width";
    }
    return r;
}

// clang-format off
constexpr auto enemy0 = pack<4, 4>({
    "3030",
    "0110",
    "3030",
    "0000",
});

// The single 1 has the colour of rock, so changing digits can alter what colour tests see as well
// as the look. The empty bottom row is drawn too, because put_sprite copies zeros like any other
// pixel.
constexpr auto enemy1 = pack<4, 4>({
    "2020",
    "0100",
    "2020",
    "0000",
});

// Row 1, 3231, packs to the bits 11 10 11 01, which is EDh.
constexpr auto enemy2 = pack<4, 4>({
    "0222",
    "3231",
    "3231",
    "0222",
});

// Drawn with put_sprite, this clears a 4 by 4 box to colour 0, the size of an enemy or a spark.
constexpr auto blank4 = pack<4, 4>({
    "0000",
    "0000",
    "0000",
    "0000",
});

// Uses no colour 1, so its pixels are not taken for rock.
constexpr auto spark = pack<4, 4>({
    "0232",
    "2323",
    "0323",
    "0232",
});

// Four bytes a row, which put_sprite handles with its fixed 4-byte copy. draw_lives uses the same
// picture for the spare-ship icons.
constexpr auto ship = pack<16, 4>({
    "0000222000000000",
    "0222222300000000",
    "2333222333322200",
    "0222222222222222",
});

// Must keep the size of ship, or drawing it in the same place would leave part of the ship behind.
constexpr auto ship_blank = pack<16, 4>({
    "0000000000000000",
    "0000000000000000",
    "0000000000000000",
    "0000000000000000",
});

// Not for put_sprite, which divides the width by 4 without rounding up: it would step 3 bytes a
// row here, while the rows are 4 bytes apart.
constexpr auto wreck = pack<13, 4>({
    "0032302030200",
    "2323223232323",
    "3323033033322",
    "0202332320230",
});

// Holds 3 where wreck is 0, and 0 where wreck has colour. ANDed with the screen, a 3 keeps the
// pixel and a 0 blackens it, ready for the picture to be ORed in.
constexpr auto wreck_mask = pack<13, 4>({
    "3300030303033",
    "0000000000000",
    "0000300300000",
    "3030000003003",
});

constexpr auto blast = pack<20, 8>({
    "00000032020002000000",
    "00032023323332023220",
    "02033232332023202230",
    "23222323223232323332",
    "02330323033203320322",
    "23322232332323232230",
    "00323032303223323020",
    "00000320200022300000",
});

// Row 4, column 4 is 0 under a 0 of the blast: that pixel always turns black.
constexpr auto blast_mask = pack<20, 8>({
    "33333300303330333333",
    "33300300000000300003",
    "30300000000300030003",
    "00000000000000000000",
    "30000000300030003000",
    "00000000000000000003",
    "33000300030000000303",
    "33333003033300033333",
});

// Column 1 is colour 2 in rows 1 to 5. The pilot of the end-to-end test steers the nose probe to
// those rows to collect the depot, so repainting them affects it.
constexpr auto depot = pack<8, 12>({
    "00222200",
    "02131320",
    "22322222",
    "22121322",
    "22322122",
    "02131320",
    "03222230",
    "03100130",
    "03100130",
    "03100130",
    "03100130",
    "01300310",
});

// Follows the depot's outline pixel for pixel, including the gap between the legs. A change to the
// outline needs the same change here.
constexpr auto depot_mask = pack<8, 12>({
    "33000033",
    "30000003",
    "00000000",
    "00000000",
    "00000000",
    "30000003",
    "30000003",
    "30033003",
    "30033003",
    "30033003",
    "30033003",
    "30033003",
});

constexpr auto boom = pack<24, 24>({
    "000000002000002300020000",
    "000000002003302302232000",
    "002003032003032332033000",
    "002033033220332223220320",
    "002222303020300203323020",
    "020300203320332233232220",
    "030333323022022002032032",
    "233333022332020222002032",
    "222032222332302033322233",
    "003232003302332303033020",
    "303230333022302323232333",
    "030222033320323200222223",
    "033302232023323233023020",
    "220303202122230222202300",
    "002333021231313233033200",
    "002203312222221302223000",
    "000022222321221022300000",
    "000000312222121333020000",
    "000000222231333022200000",
    "000000022222230320000000",
    "000000003202132220000000",
    "000000002133220300000000",
    "000000003222123000000000",
    "000000003200120000000000",
});

// Has to stay the same size as boom, and a pixel that gains or loses colour there needs its digit
// changed here.
constexpr auto boom_mask = pack<24, 24>({
    "333333330333330033303333",
    "333333330330030030000333",
    "330330300330300000300333",
    "330300300003000000003003",
    "330000030303033030000303",
    "303033030003000000000003",
    "303000000300300330300300",
    "000000300000303000330300",
    "000300000000030300000000",
    "330000330030000030300303",
    "030003000300030000000000",
    "303000300003000033000000",
    "300030000300000000300303",
    "003030030000003000030033",
    "330000300000000000300033",
    "330030000000000030000333",
    "333300000000000300033333",
    "333333000000000000303333",
    "333333000000000300033333",
    "333333300000003003333333",
    "333333330030000003333333",
    "333333330000003033333333",
    "333333330000000333333333",
    "333333330033003333333333",
});
// clang-format on

// A record is 4 header bytes and height rows of ceil(width / 4) bytes.
static_assert(ship.bytes.size() == 4 + 4 * 4);
// The case that tests the rounding: 13 / 4 alone would give 3 bytes a row.
static_assert(wreck.bytes.size() == 4 + 4 * 4);
static_assert(blast.bytes.size() == 4 + 8 * 5);
static_assert(depot.bytes.size() == 4 + 12 * 2);
static_assert(boom.bytes.size() == 4 + 24 * 6);

}  // namespace

// These pointers are const, which would make them private to this source file, but the extern
// declarations in images.h give them external linkage. They point at static constants, so they
// stay valid for the whole run and are not to be freed.
const uint8_t* const img_enemy0 = enemy0.bytes.data();
const uint8_t* const img_enemy1 = enemy1.bytes.data();
const uint8_t* const img_enemy2 = enemy2.bytes.data();
const uint8_t* const img_blank4 = blank4.bytes.data();
const uint8_t* const img_spark = spark.bytes.data();
const uint8_t* const img_ship = ship.bytes.data();
const uint8_t* const img_ship_blank = ship_blank.bytes.data();
const uint8_t* const img_wreck = wreck.bytes.data();
const uint8_t* const img_wreck_mask = wreck_mask.bytes.data();
const uint8_t* const img_blast = blast.bytes.data();
const uint8_t* const img_blast_mask = blast_mask.bytes.data();
const uint8_t* const img_depot = depot.bytes.data();
const uint8_t* const img_depot_mask = depot_mask.bytes.data();
const uint8_t* const img_boom = boom.bytes.data();
const uint8_t* const img_boom_mask = boom_mask.bytes.data();

// Indexed by enemy kind, like kind_points in GameState, so the two orders belong together: kind 2
// is enemy2 and scores 100.
const uint8_t* const enemy_images[3] = {enemy0.bytes.data(), enemy1.bytes.data(),
                                        enemy2.bytes.data()};

}  // namespace game
