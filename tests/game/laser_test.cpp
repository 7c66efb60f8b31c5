// The laser beam's trace from the nose, and what a shot destroys with its pictures and sounds.
#include "play/laser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "screen/images.h"
#include "screen/put_sprite.h"
#include "state/game_state.h"
#include "support/screen_checks.h"
#include "support/snoop_host.h"
#include "support/test_host.h"

using game::g;
using test::area_blank;
using test::image_pixel;
using test::tone_lengths;

namespace {

// The ship at (105, 69): nose row 72, the beam starts at x 122, a thing is ahead from x 122,
// and an enemy is on the laser row at y 71.
constexpr int16_t kShipX = 105, kShipY = 69, kRow = 72, kNose = 122, kOnRow = 71;

// The table tests call SetUp again for each case, because a shot leaves changed positions, timers
// and pixels behind. The host records the tones and the screen at each wait.
class Laser : public ::testing::Test {
  protected:
    test::SnoopHost host;
    std::vector<uint8_t> under = std::vector<uint8_t>(game::kDepotUnderSize);

    void SetUp() override {
        test::fresh_machine(host);
        pc::setlinestyle(pc::DASHED_LINE, 0, 1);
        g.ship_x = kShipX;
        g.ship_y = kShipY;
        // Both enemies are parked at (1, 1), which is also where a destroyed one is expected to
        // end up.
        g.enemy_a_x = g.enemy_b_x = 1;
        g.enemy_a_y = g.enemy_b_y = 1;
        g.enemy_a_kind = 1;
        g.enemy_b_kind = 0;
        g.enemy_a_timer = 10;
        g.enemy_b_timer = 20;
        g.depot_x = -40;
        g.depot_y = 150;
        g.depot_under = under.data();
        // Cleared last, so that indexes into the tones and the seen screens count from the shot.
        host.tones.clear();
        host.seen.clear();
    }

    // The frame loop's fire: the beam, the pause with its tone, then the hit.
    void fire() {
        // The order matters: fire_laser leaves 1000 in g.tone, the pause lowers it to 800, and
        // resolve_laser_hit goes on from there to 1800 for a hit or 600 for a miss.
        game::fire_laser();
        g.tone = static_cast<int16_t>(g.tone - 200);
        pc::sound(static_cast<uint16_t>(g.tone));
        pc::delay(25);
        game::resolve_laser_hit();
    }

    // Sets the slot's position and draws the enemy if all 4 by 4 pixels fit on the 320 by 200
    // screen. The picture comes from the slot's current kind, so a test must set the kind first.
    void place_enemy(bool slot_a, int16_t x, int16_t y) {
        (slot_a ? g.enemy_a_x : g.enemy_b_x) = x;
        (slot_a ? g.enemy_a_y : g.enemy_b_y) = y;
        int16_t kind = slot_a ? g.enemy_a_kind : g.enemy_b_kind;
        // The whole-number division drops the remainder, so an enemy at x 122 is drawn with the
        // same column, 30, as one at x 120.
        if (x >= 0 && x <= 316 && y >= 0 && y <= 196)
            game::put_sprite(static_cast<int16_t>(x / 4), y, game::enemy_images[kind]);
    }
};

struct StopCase {
    int offset;  // from the nose, on the laser row
    int16_t end_x;
};

TEST_F(Laser, BeamReadsSixPixelsPerStep) {
    // The first step reads +9, +2, +6, +3, +7, +0; +1, +4 and +5 are never looked at there,
    // +8 is the second step's +0 and +12, +13 its unread places.
    const StopCase cases[] = {
        {0, kNose}, {2, kNose}, {3, kNose},      {6, kNose},      {7, kNose},
        {9, kNose}, {1, 258},   {4, 258},        {5, 258},        {8, kNose + 8},
        {12, 258},  {13, 258},  {17, kNose + 8}, {10, kNose + 8}, {11, kNose + 8},
    };
    // Each step moves 8 pixels on: the obstacle at +17 is the second step's +9 and ends the beam
    // at +8, while one at +12 is passed over and the beam runs to 258.
    for (const StopCase& c : cases) {
        SetUp();
        pc::write_pixel(kNose + c.offset, kRow, 1);
        game::fire_laser();
        EXPECT_EQ(g.laser_end_x, c.end_x) << "obstacle at +" << c.offset;
    }
}

// The nose is ship_x + 17 and the beam grows in steps of 8. From 105 it reaches 122 + 17 * 8 =
// 258; from 107 it stops at 124 + 16 * 8 = 252, because the next end, 260, is too far.
TEST_F(Laser, BeamStopsAtTheRightEdge) {
    struct EdgeCase {
        int16_t ship_x, end_x;
    };
    const EdgeCase cases[] = {{105, 258}, {101, 254}, {225, 258}, {229, 254}, {107, 252}};
    for (const EdgeCase& c : cases) {
        SetUp();
        g.ship_x = c.ship_x;
        game::fire_laser();
        EXPECT_EQ(g.laser_end_x, c.end_x) << c.ship_x;
        EXPECT_EQ(pc::read_pixel(c.ship_x + 17, kRow), 2);
        EXPECT_EQ(pc::read_pixel(c.end_x + 1, kRow), 0);
    }
}

TEST_F(Laser, BeamIsDrawnDashedInRedWithATone) {
    pc::write_pixel(kNose + 16, kRow, 1);  // the third step's +0: the beam ends there
    game::fire_laser();
    ASSERT_EQ(g.laser_end_x, kNose + 16);
    // Dashes of 5 pixels and gaps of 3, counted from the nose. The 17th pixel starts a new dash
    // and paints over the obstacle, so the erase below takes the obstacle away as well.
    const int expected[] = {2, 2, 2, 2, 2, 0, 0, 0, 2, 2, 2, 2, 2, 0, 0, 0, 2};
    for (int i = 0; i < 17; ++i) EXPECT_EQ(pc::read_pixel(kNose + i, kRow), expected[i]) << i;
    EXPECT_EQ(g.tone, 1000);
    EXPECT_EQ(host.frequencies(), (std::vector<uint16_t>{1000}));

    game::resolve_laser_hit();
    EXPECT_TRUE(area_blank(kNose, kRow, kNose + 20, kRow)) << "the erase leaves the obstacle black";
}

// The beam has no length here, yet the enemy at 200 is destroyed: the target is chosen by
// position, not by how far the beam got.
TEST_F(Laser, NoseAgainstRockStillHits) {
    pc::write_pixel(kNose, kRow, 1);
    place_enemy(true, 200, kOnRow);
    fire();
    EXPECT_EQ(g.laser_end_x, kNose);
    EXPECT_EQ(g.enemy_a_x, 1);
    EXPECT_EQ(pc::read_pixel(kNose, kRow), 0);
}

enum class Destroyed { none, a, b };

// The timers are the values expected after the shot, from 10 and 20. hit_sound is separate from
// destroyed, since a shot can sound like a hit and remove nothing.
struct TargetCase {
    const char* what;
    int16_t ax, ay, bx, by;
    Destroyed destroyed;
    int16_t a_timer, b_timer;
    bool hit_sound;
};

// An enemy is ahead from ship_x + 17. With both on the row and one of them ahead, the timer that
// changes is that of the smaller x, even behind the ship: with A at 100 and B at 200, A's timer
// becomes 44 while B is destroyed. The slots are not symmetric, for B at 100 keeps A at 200 alive.
TEST_F(Laser, TargetsInOrder) {
    const TargetCase cases[] = {
        {"A ahead", 200, kOnRow, 1, 1, Destroyed::a, 44, 20, true},
        {"B ahead", 1, 1, 200, kOnRow, Destroyed::b, 10, 49, true},
        {"B nearer", 200, kOnRow, 180, kOnRow, Destroyed::b, 10, 49, true},
        {"A nearer", 180, kOnRow, 200, kOnRow, Destroyed::a, 44, 20, true},
        {"tie goes to A", 200, kOnRow, 200, kOnRow, Destroyed::a, 44, 20, true},
        {"A behind, B ahead", 100, kOnRow, 200, kOnRow, Destroyed::b, 44, 20, true},
        {"B behind shields A", 200, kOnRow, 100, kOnRow, Destroyed::none, 10, 49, true},
        {"both behind", 120, kOnRow, 100, kOnRow, Destroyed::none, 10, 10 + 10, false},
        {"A one row off", 200, kOnRow + 4, 1, 1, Destroyed::none, 10, 20, false},
        {"A just ahead", 124, kOnRow, 1, 1, Destroyed::a, 44, 20, true},
        {"A at the nose", 120, kOnRow, 1, 1, Destroyed::none, 10, 20, false},
        {"A ahead by one pixel", kShipX + 17, kOnRow, 1, 1, Destroyed::a, 44, 20, true},
        {"A level with the nose", kShipX + 16, kOnRow, 1, 1, Destroyed::none, 10, 20, false},
    };
    for (const TargetCase& c : cases) {
        SetUp();
        g.score = 32700;  // the points are added in 32 bits
        place_enemy(true, c.ax, c.ay);
        place_enemy(false, c.bx, c.by);
        fire();
        SCOPED_TRACE(c.what);
        const bool a_gone = c.destroyed == Destroyed::a, b_gone = c.destroyed == Destroyed::b;
        EXPECT_EQ(g.enemy_a_x, a_gone ? 1 : c.ax);
        EXPECT_EQ(g.enemy_a_y, a_gone ? 1 : c.ay);
        EXPECT_EQ(g.enemy_b_x, b_gone ? 1 : c.bx);
        EXPECT_EQ(g.enemy_b_y, b_gone ? 1 : c.by);
        EXPECT_EQ(g.enemy_a_timer, c.a_timer);
        EXPECT_EQ(g.enemy_b_timer, c.b_timer);
        EXPECT_EQ(g.score, 32700 + (a_gone ? 25 : 0) + (b_gone ? 50 : 0));
        if (a_gone) {
            EXPECT_TRUE(area_blank(c.ax, c.ay, c.ax + 3, c.ay + 3));
        }
        if (b_gone) {
            EXPECT_TRUE(area_blank(c.bx, c.by, c.bx + 3, c.by + 3));
        }
        // A destroyed enemy adds 2800 for the spark and 3800 for the blank; the closing 0 is
        // silence.
        std::vector<uint16_t> tones = {1000, 800, static_cast<uint16_t>(c.hit_sound ? 1800 : 600)};
        if (c.destroyed != Destroyed::none) {
            tones.push_back(2800);
            tones.push_back(3800);
        }
        tones.push_back(0);
        EXPECT_EQ(host.frequencies(), tones);
    }
}

// Points go by kind, not slot: kind 1 earns 25 in both. The starting score of 99990 does not fit
// in 16 bits, so the sums need the 32-bit score.
TEST_F(Laser, PointsPerKind) {
    struct KindCase {
        bool slot_a;
        int16_t kind;
        int32_t points;
    };
    const KindCase cases[] = {{true, 1, 25}, {true, 2, 100}, {false, 0, 50}, {false, 1, 25}};
    for (const KindCase& c : cases) {
        SetUp();
        g.score = 99990;
        (c.slot_a ? g.enemy_a_kind : g.enemy_b_kind) = c.kind;
        place_enemy(c.slot_a, 200, kOnRow);
        fire();
        EXPECT_EQ(g.score, 99990 + c.points);
    }
}

// What the screen shows during each wait: the beam during the pause, the spark during its 15 ms.
TEST_F(Laser, BeamAndSparkAreSeenDuringTheWaits) {
    place_enemy(true, 200, kOnRow);
    fire();
    ASSERT_EQ(host.seen.size(), 2u);
    EXPECT_EQ(host.pixel_seen(0, kNose, kRow), 2);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(host.pixel_seen(0, 200 + c, kOnRow + r), image_pixel(game::img_enemy1, c, r));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(host.pixel_seen(1, 200 + c, kOnRow + r), image_pixel(game::img_spark, c, r));
    EXPECT_EQ(host.pixel_seen(1, kNose, kRow), 0) << "the beam is gone before the spark";
    EXPECT_TRUE(area_blank(200, kOnRow, 203, kOnRow + 3));
    // From the hit sound on: the spark's 2800 Hz lasts its 15 ms, the blank's 3800 Hz is cut
    // at once.
    using Tone = std::pair<uint16_t, int64_t>;
    const std::vector<Tone> lengths = tone_lengths(host);
    ASSERT_EQ(lengths.size(), 5u);
    EXPECT_EQ(std::vector<Tone>(lengths.begin() + 2, lengths.end()),
              (std::vector<Tone>{{1800, 0}, {2800, 15}, {3800, 0}}));
    EXPECT_EQ(host.tones.back().second, 0);
}

struct DepotCase {
    int ship_minus_depot_y;
    int16_t depot_x;
    bool destroyed, hit_sound;
};

// The shot destroys a depot with ship_y - depot_y from -4 to 7, but the hit tone comes only from
// -2 to 7, so at -4 and -3 the depot goes with the miss tone of 600. Ahead starts at ship_x + 17,
// as for enemies.
TEST_F(Laser, DepotBounds) {
    const DepotCase cases[] = {
        {-6, 200, false, false},        {-5, 200, false, false}, {-4, 200, true, false},
        {-3, 200, true, false},         {-2, 200, true, true},   {0, 200, true, true},
        {7, 200, true, true},           {8, 200, false, false},  {0, kShipX + 17, true, true},
        {0, kShipX + 16, false, false},
    };
    for (const DepotCase& c : cases) {
        SetUp();
        g.depot_y = static_cast<int16_t>(kShipY - c.ship_minus_depot_y);
        g.depot_x = c.depot_x;
        fire();
        SCOPED_TRACE(c.ship_minus_depot_y);
        EXPECT_EQ(g.depot_x, c.destroyed ? 0 : c.depot_x);
        EXPECT_EQ(host.frequencies()[2], c.hit_sound ? 1800 : 600);
        // The enemies are off the row, so their timers stay, and the shot itself adds no points
        // for a depot.
        EXPECT_EQ(g.enemy_a_timer, 10);
        EXPECT_EQ(g.enemy_b_timer, 20);
        EXPECT_EQ(g.score, 0);
    }
}

// Builds the expected tones of a destroyed depot from the tone after the beam. For 1800 the
// explosion plays 2400, 2300 and 2900; the siren then steps down by 10 Hz a turn, from 170 and 390
// to 20 and 240.
std::vector<uint16_t> depot_tones(uint16_t after_beam) {
    std::vector<uint16_t> t = {1000, 800, after_beam};
    const uint16_t base = static_cast<uint16_t>(after_beam + 600);
    t.push_back(base);
    t.push_back(static_cast<uint16_t>(base - 100));
    t.push_back(static_cast<uint16_t>(base + 500));
    for (int i = 0; i < 16; ++i) {
        t.push_back(static_cast<uint16_t>(170 - 10 * i));
        t.push_back(static_cast<uint16_t>(390 - 10 * i));
    }
    t.push_back(0);
    return t;
}

TEST_F(Laser, DepotSoundsAfterHitAndMiss) {
    struct SoundCase {
        int16_t depot_y;
        uint16_t after_beam, first;
    };
    // ship_y = depot_y - 4: destroyed, but after the miss sound.
    const SoundCase cases[] = {{kShipY, 1800, 2400}, {kShipY + 4, 600, 1200}};
    for (const SoundCase& c : cases) {
        SetUp();
        g.depot_x = 200;
        g.depot_y = c.depot_y;
        fire();
        EXPECT_EQ(g.depot_x, 0);
        std::vector<uint16_t> expected = depot_tones(c.after_beam);
        // Pins the helper's sum to a written number, so the comparison below does not rest on its
        // arithmetic alone.
        EXPECT_EQ(expected[3], c.first);
        EXPECT_EQ(host.frequencies(), expected);
        // From the beam's erase: 4 ms of the first explosion tone, two clicks, then the
        // siren's 6 ms low and 4 ms high notes; the last high note is cut when it ends.
        std::vector<int64_t> ms = {0, 4, 0, 0};
        for (int i = 0; i < 16; ++i) ms.insert(ms.end(), {6, 4});
        std::vector<int64_t> seen_ms;
        const auto lengths = tone_lengths(host);
        for (size_t i = 2; i < lengths.size(); ++i) seen_ms.push_back(lengths[i].second);
        EXPECT_EQ(seen_ms, ms);
    }
}

TEST_F(Laser, DepotBackgroundIsPutBack) {
    g.depot_x = 200;
    g.depot_y = 80;
    const int left = g.depot_x - 5, top = g.depot_y - 8;
    // Rock under part of the region, saved as the depot placement does.
    pc::setfillstyle(pc::SOLID_FILL, 1);
    pc::bar(left, top + 15, left + 24, top + 24);
    std::vector<uint8_t> before(pc::machine().vram, pc::machine().vram + pc::kVramSize);
    // The area must be saved before the depot is drawn, or the restore would bring the depot back.
    // Both corners count, so this covers 25 by 25 pixels.
    pc::getimage(left, top, left + 24, top + 24, g.depot_under);
    pc::putimage(g.depot_x, g.depot_y, game::img_depot_mask, pc::AND_PUT);
    pc::putimage(g.depot_x, g.depot_y, game::img_depot, pc::XOR_PUT);
    // Puts the depot in line at a difference of 0; the beam then runs along row 83, inside the
    // saved rows 72 to 96.
    g.ship_y = g.depot_y;
    fire();
    EXPECT_EQ(g.depot_x, 0);
    // During the siren the explosion shows through its mask over what was there before it.
    ASSERT_GE(host.seen.size(), 3u);
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 24; ++c) {
            // Screen 1 is the wait of the first explosion tone, before the explosion is drawn;
            // screen 2 is the siren's first note.
            const int x = left + c, y = top + r;
            const int want = image_pixel(game::img_boom_mask, c, r) == 3
                                 ? host.pixel_seen(1, x, y)
                                 : image_pixel(game::img_boom, c, r);
            ASSERT_EQ(host.pixel_seen(2, x, y), want) << c << "," << r;
        }
    // Only the beam's row differs: the beam was erased to black across the region.
    for (int y = 0; y < pc::kScreenH; ++y)
        for (int x = 0; x < pc::kScreenW; ++x) {
            if (y == g.ship_y + 3) continue;
            // The shift binds tighter than &, so this takes the pixel's two bits out of the saved
            // byte: 6 places for the leftmost of four pixels, 0 for the rightmost.
            uint8_t b = before[pc::vram_offset(x, y)] >> (6 - 2 * (x & 3)) & 3;
            ASSERT_EQ(pc::read_pixel(x, y), b) << x << "," << y;
        }
}

TEST_F(Laser, DepotOutranksNothingButEnemies) {
    // With both an enemy and the depot in line, the enemy goes and the depot stays.
    place_enemy(true, 200, kOnRow);
    // On its own this depot would be destroyed, as its row difference is 0 and it is ahead.
    g.depot_x = 220;
    g.depot_y = kShipY;
    fire();
    EXPECT_EQ(g.enemy_a_x, 1);
    EXPECT_EQ(g.depot_x, 220);
}

}  // namespace
