// Enemy spawning at the right edge, the shooting enemy's fire test, its traced shot and hits.
#include "play/enemies.h"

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
using test::picture_at;
using test::tone_lengths;

namespace {

constexpr uint32_t kMul = 22695477u;

// Inverse of the generator's multiplier modulo 2^32 (Newton's iteration).
uint32_t mul_inverse() {
    uint32_t inv = kMul;
    for (int i = 0; i < 5; ++i) inv *= 2u - kMul * inv;
    return inv;
}

// Sets the generator so that its next rand() returns r; with parity >= 0 the one after that
// is even (0) or odd (1).
void prime_rand(int r, int parity = -1) {
    for (uint32_t low = 0; low < 0x10000u; ++low) {
        uint32_t next = (static_cast<uint32_t>(r) << 16) | low;
        if (parity >= 0 && static_cast<int>(((next * kMul + 1u) >> 16) & 1u) != parity) continue;
        pc::machine().rand_state = (next - 1u) * mul_inverse();
        return;
    }
    FAIL() << "no generator state found";
}

// The generator's state after n more draws from state s.
uint32_t state_after(uint32_t s, int n) {
    uint32_t keep = pc::machine().rand_state;
    pc::machine().rand_state = s;
    for (int i = 0; i < n; ++i) pc::rand();
    uint32_t out = pc::machine().rand_state;
    pc::machine().rand_state = keep;
    return out;
}

class Enemies : public ::testing::Test {
  protected:
    test::SnoopHost host;
    void SetUp() override {
        test::fresh_machine(host);
        host.tones.clear();
        host.seen.clear();
        pc::setlinestyle(pc::DASHED_LINE, 0, 1);
        g.floor_top = 140;
        g.ceiling_bottom = 60;
        g.enemy_a_timer = 10;  // neither slot due unless a test says so
        g.enemy_b_timer = 10;
        g.lives = 3;
        g.key = 13;
    }
    // A cave whose opening leaves a single possible enemy row: 63.
    void single_row_cave() {
        g.ceiling_bottom = 60;
        g.floor_top = 73;
    }
};

struct RowCase {
    int16_t floor_top, ceiling_bottom;
    int r;
    int16_t row;
};

TEST_F(Enemies, SpawnRowFollowsTheDrawnNumber) {
    const RowCase cases[] = {
        {140, 60, 0, 63},       // top of the range: ceiling + 2, down to the grid
        {140, 60, 67, 131},     // bottom of the range: floor - 8 -> 131
        {140, 60, 68, 63},      // the remainder wraps round
        {140, 60, 32767, 123},  // 32767 % 68 = 59
        {150, 20, 1000, 79},    // 1000 % 118 = 56
        {151, 20, 9, 31},       // 9 % 119 = 9 -> 31
    };
    for (const RowCase& c : cases) {
        SetUp();
        g.floor_top = c.floor_top;
        g.ceiling_bottom = c.ceiling_bottom;
        g.enemy_a_timer = 45;
        g.enemy_a_kind = 0;
        prime_rand(c.r, 1);
        game::spawn_enemies();
        EXPECT_EQ(g.enemy_a_x, 252) << c.r;
        EXPECT_EQ(g.enemy_a_y, c.row) << c.r;
        EXPECT_EQ(g.enemy_a_y % 4, 3);
        EXPECT_EQ(g.enemy_a_kind, 2) << c.r;
        EXPECT_EQ(g.enemy_a_timer, 1);
        EXPECT_TRUE(picture_at(252, c.row, game::img_enemy2)) << c.r;
    }
}

struct TimerCase {
    int16_t a_timer, b_timer;
    bool a_spawns, b_spawns;
};

TEST_F(Enemies, SlotsSpawnAfterTheirWait) {
    const TimerCase cases[] = {
        {44, 49, false, false}, {45, 49, true, false}, {44, 50, false, true},
        {45, 50, true, true},   {60, 70, true, true},
    };
    for (const TimerCase& c : cases) {
        SetUp();
        g.enemy_a_x = 100;
        g.enemy_b_x = 100;
        g.enemy_a_timer = c.a_timer;
        g.enemy_b_timer = c.b_timer;
        game::spawn_enemies();
        EXPECT_EQ(g.enemy_a_x, c.a_spawns ? 252 : 100);
        EXPECT_EQ(g.enemy_b_x, c.b_spawns ? 252 : 100);
        EXPECT_EQ(g.enemy_a_timer, c.a_spawns ? 1 : c.a_timer + 1);
        EXPECT_EQ(g.enemy_b_timer, c.b_spawns ? 1 : c.b_timer + 1);
    }
}

TEST_F(Enemies, KindsPerSlot) {
    struct KindCase {
        bool slot_a;
        int parity;
        int16_t kind;
    };
    const KindCase cases[] = {{true, 0, 1}, {true, 1, 2}, {false, 0, 0}, {false, 1, 1}};
    for (const KindCase& c : cases) {
        SetUp();
        (c.slot_a ? g.enemy_a_timer : g.enemy_b_timer) = 60;
        prime_rand(100, c.parity);
        game::spawn_enemies();
        int16_t kind = c.slot_a ? g.enemy_a_kind : g.enemy_b_kind;
        int16_t y = c.slot_a ? g.enemy_a_y : g.enemy_b_y;
        EXPECT_EQ(kind, c.kind);
        EXPECT_TRUE(picture_at(252, y, game::enemy_images[c.kind]));
    }
}

TEST_F(Enemies, SlotBRetriesWhenItDrawsSlotARow) {
    single_row_cave();
    g.enemy_a_timer = 45;
    g.enemy_b_timer = 50;
    g.enemy_b_kind = 7;  // no real kind: shows whether slot B picked one
    const uint32_t s0 = pc::machine().rand_state;
    game::spawn_enemies();

    EXPECT_EQ(g.enemy_a_y, 63);
    EXPECT_EQ(g.enemy_a_timer, 1);
    ASSERT_TRUE(picture_at(252, 63, game::enemy_images[g.enemy_a_kind]));
    EXPECT_EQ(g.enemy_b_x, 252);
    EXPECT_EQ(g.enemy_b_y, g.enemy_a_y);
    EXPECT_EQ(g.enemy_b_kind, 7);
    EXPECT_EQ(g.enemy_b_timer, 51);
    // Slot A drew its row and kind, slot B only its row.
    EXPECT_EQ(pc::machine().rand_state, state_after(s0, 3));

    // The next frame slot B tries again, on a new row.
    g.ceiling_bottom = 80;
    g.floor_top = 93;
    game::spawn_enemies();
    EXPECT_EQ(g.enemy_b_y, 83);
    EXPECT_EQ(g.enemy_b_timer, 1);
    EXPECT_TRUE(picture_at(252, 83, game::enemy_images[g.enemy_b_kind]));
    EXPECT_EQ(g.enemy_a_timer, 2);
}

TEST_F(Enemies, OnlyTwoPixelsCanBlockASpawn) {
    struct PixelCase {
        int x, y;
        uint8_t color;
        bool blocks;
    };
    const PixelCase cases[] = {
        {252, 63, 1, true},  {254, 65, 3, true},  {252, 63, 2, true},  {253, 63, 1, false},
        {255, 66, 1, false}, {252, 64, 1, false}, {254, 63, 1, false}, {251, 65, 1, false},
    };
    for (const PixelCase& c : cases) {
        SetUp();
        single_row_cave();
        g.enemy_a_timer = 46;
        g.enemy_a_kind = 7;
        pc::write_pixel(c.x, c.y, c.color);
        const uint32_t s0 = pc::machine().rand_state;
        game::spawn_enemies();
        EXPECT_EQ(g.enemy_a_x, 252);
        EXPECT_EQ(g.enemy_a_y, 63);
        if (c.blocks) {
            EXPECT_EQ(g.enemy_a_timer, 47) << c.x << "," << c.y;
            EXPECT_EQ(g.enemy_a_kind, 7);
            EXPECT_EQ(pc::machine().rand_state, state_after(s0, 1));
            EXPECT_EQ(pc::read_pixel(c.x, c.y), c.color);
            pc::write_pixel(c.x, c.y, 0);
            EXPECT_TRUE(area_blank(248, 60, 259, 70)) << "no picture drawn";
        } else {
            EXPECT_EQ(g.enemy_a_timer, 1) << c.x << "," << c.y;
            EXPECT_EQ(pc::machine().rand_state, state_after(s0, 2));
            EXPECT_TRUE(picture_at(252, 63, game::enemy_images[g.enemy_a_kind]));
        }
    }
}

struct FireCase {
    int16_t kind, threshold, ship_x, enemy_x;
    bool draws_rand, fires;
};

TEST_F(Enemies, FireTestOrder) {
    const FireCase cases[] = {
        {1, -1, 89, 200, false, false},  // only kind 2 fires; no number drawn
        {0, -1, 89, 200, false, false},  //
        {2, 99, 89, 200, true, false},   // the number never beats 99
        {2, -1, 172, 200, true, false},  // ship not far enough left
        {2, -1, 171, 200, true, true},   //
        {2, -1, 89, 252, true, false},   // just spawned
        {2, -1, 89, 248, true, false},   // one step in
        {2, -1, 89, 244, true, true},    // two steps in
        {2, 99, 89, 244, true, false},   //
    };
    for (const FireCase& c : cases) {
        SetUp();
        g.enemy_a_kind = c.kind;
        g.fire_threshold = c.threshold;
        g.ship_x = c.ship_x;
        g.ship_y = 21;  // far from the shot
        g.enemy_a_x = c.enemy_x;
        g.enemy_a_y = 99;
        g.shot_x = -50;
        const uint32_t s0 = pc::machine().rand_state;
        game::enemy_fire();
        int draws = (c.draws_rand ? 1 : 0) + (c.fires ? 1 : 0);
        EXPECT_EQ(pc::machine().rand_state, state_after(s0, draws))
            << c.kind << " " << c.threshold << " " << c.ship_x << " " << c.enemy_x;
        EXPECT_EQ(g.shot_x != -50, c.fires);
        EXPECT_EQ(!host.tones.empty(), c.fires);
    }
}

struct WalkCase {
    int16_t target_x, target_y;
    int16_t end_x, end_y;
};

// Enemy at (200, 99): the shot starts at (198, 100).
TEST_F(Enemies, ShotWalkWithNothingInTheWay) {
    const WalkCase cases[] = {
        {120, 104, 120, 105},  // below: one row beyond
        {120, 108, 120, 109},  //
        {120, 96, 120, 95},    // above: one row beyond
        {164, 92, 164, 91},    // short shot, steepest
        {120, 100, 120, 99},   // level: one row above
        {164, 100, 164, 99},   //
    };
    for (const WalkCase& c : cases) {
        SetUp();
        g.enemy_a_x = 200;
        g.enemy_a_y = 99;
        g.shot_x = c.target_x;
        g.shot_y = c.target_y;
        game::trace_enemy_shot();
        EXPECT_EQ(g.shot_x, c.end_x) << c.target_x << "," << c.target_y;
        EXPECT_EQ(g.shot_y, c.end_y) << c.target_x << "," << c.target_y;
    }
}

struct ObstacleCase {
    int x0, y0, x1, y1;  // rock put in the way (a bar, colour 1)
    int16_t target_x, target_y;
    int16_t end_x, end_y;
};

TEST_F(Enemies, ShotWalkStopsInFrontOfObstacles) {
    const ObstacleCase cases[] = {
        // The first step goes down at once: a pixel beside the start is passed, one below it
        // stops the shot and the diagonal step back returns to the start.
        {197, 100, 197, 100, 120, 104, 120, 105},
        {197, 101, 197, 101, 120, 104, 198, 100},
        // Level shot: one step up, then along row 99; at a wall the step back is diagonal.
        {150, 80, 150, 120, 120, 100, 151, 100},
        // A blocked start pixel: only the step back.
        {198, 100, 198, 100, 120, 104, 199, 99},
        {198, 100, 198, 100, 120, 100, 199, 101},
        {198, 100, 198, 100, 120, 96, 199, 101},
        // dx 34, dy 1: the error term reaches exactly 0 after 17 level steps, and that step
        // goes down, to (179, 102); the pixel left of it stays out of the way.
        {179, 101, 179, 101, 164, 101, 164, 102},
        {179, 102, 179, 102, 164, 101, 180, 101},
    };
    for (const ObstacleCase& c : cases) {
        SetUp();
        pc::setfillstyle(pc::SOLID_FILL, 1);
        pc::bar(c.x0, c.y0, c.x1, c.y1);
        g.enemy_a_x = 200;
        g.enemy_a_y = 99;
        g.shot_x = c.target_x;
        g.shot_y = c.target_y;
        game::trace_enemy_shot();
        EXPECT_EQ(g.shot_x, c.end_x) << c.x0 << "," << c.y0;
        EXPECT_EQ(g.shot_y, c.end_y) << c.x0 << "," << c.y0;
    }
}

// enemy_shoot with the target row set through the generator: r % 14 = 8 puts the target level
// with the start, so an unobstructed shot runs along row 99 to x 120 (enemy at 200, 99).
TEST_F(Enemies, ShotTargetFromEnemyPosition) {
    struct TargetCase {
        int16_t enemy_x;
        int r;
        int16_t end_x, end_y;
    };
    const TargetCase cases[] = {
        {200, 8, 120, 99}, {164, 8, 84, 99},    {160, 8, 84, 99},
        {200, 0, 120, 91}, {200, 13, 120, 106}, {200, 22, 120, 99},
    };
    for (const TargetCase& c : cases) {
        SetUp();
        g.ship_x = 89;
        g.ship_y = 21;
        g.enemy_a_x = c.enemy_x;
        g.enemy_a_y = 99;
        prime_rand(c.r);
        game::enemy_shoot();
        EXPECT_EQ(g.shot_x, c.end_x) << c.enemy_x << " r " << c.r;
        EXPECT_EQ(g.shot_y, c.end_y) << c.enemy_x << " r " << c.r;
        EXPECT_EQ(host.frequencies(), (std::vector<uint16_t>{600, 1000, 800, 0}));
        EXPECT_EQ(g.key, 13);
    }
}

TEST_F(Enemies, ShotLineIsDrawnDashedAndErased) {
    g.ship_x = 89;
    g.ship_y = 21;
    g.enemy_a_x = 200;
    g.enemy_a_y = 99;
    pc::setfillstyle(pc::SOLID_FILL, 1);
    pc::bar(150, 80, 150, 120);
    // The line runs on row 100 from x 151 (pattern start) to 199; 191 is under a dash and
    // 190 under a gap.
    pc::write_pixel(191, 100, 2);
    pc::write_pixel(190, 100, 2);
    prime_rand(8);
    game::enemy_shoot();
    EXPECT_EQ(g.shot_x, 151);
    EXPECT_EQ(g.shot_y, 100);
    // Seen during the 15 ms: dashes in colour 3 from the muzzle at 199 to the end at 151.
    ASSERT_EQ(host.seen.size(), 1u);
    const int dashes[] = {151, 155, 159, 163, 191, 199};
    const int gaps[] = {156, 158, 164, 166};
    for (int x : dashes) EXPECT_EQ(host.pixel_seen(0, x, 100), 3) << x;
    for (int x : gaps) EXPECT_EQ(host.pixel_seen(0, x, 100), 0) << x;
    EXPECT_EQ(host.pixel_seen(0, 190, 100), 2);
    EXPECT_EQ(host.pixel_seen(0, 200, 100), 0);
    EXPECT_EQ(pc::read_pixel(191, 100), 0);
    EXPECT_EQ(pc::read_pixel(190, 100), 2);
    EXPECT_EQ(pc::read_pixel(150, 100), 1);
    EXPECT_TRUE(area_blank(151, 99, 199, 99));
    EXPECT_EQ(pc::machine().gfx.color, 0);
    // The shot shows for 15 ms at 1000 Hz; 600 and 800 Hz are only clicks.
    using Tone = std::pair<uint16_t, int64_t>;
    EXPECT_EQ(tone_lengths(host), (std::vector<Tone>{{600, 0}, {1000, 15}, {800, 0}}));
    EXPECT_EQ(host.tones.back().second, 0);
}

// The number drawn must be greater than the threshold, not equal to it.
TEST_F(Enemies, FireNeedsANumberAboveTheThreshold) {
    struct Case {
        int16_t threshold;
        int r;
        bool fires;
    };
    const Case cases[] = {{95, 95, false}, {95, 96, true},  {95, 195, false},
                          {95, 199, true}, {91, 91, false}, {91, 92, true}};
    for (const Case& c : cases) {
        SetUp();
        g.enemy_a_kind = 2;
        g.fire_threshold = c.threshold;
        g.ship_x = 89;
        g.ship_y = 21;
        g.enemy_a_x = 200;
        g.enemy_a_y = 99;
        g.shot_x = -50;
        prime_rand(c.r);
        game::enemy_fire();
        EXPECT_EQ(g.shot_x != -50, c.fires) << c.threshold << " " << c.r;
    }
}

TEST_F(Enemies, ShortShotOnlyClicks) {
    struct ShortCase {
        int wall_x;
        int16_t end_x;
    };
    // A wall within the first steps leaves the end at enemy_a_x - 5 or to the right.
    const ShortCase cases[] = {{198, 199}, {196, 197}, {194, 195}};
    for (const ShortCase& c : cases) {
        SetUp();
        g.ship_x = 185;
        g.ship_y = 97;  // the box would take the end point
        g.enemy_a_x = 200;
        g.enemy_a_y = 99;
        pc::setfillstyle(pc::SOLID_FILL, 1);
        pc::bar(c.wall_x, 80, c.wall_x, 120);
        prime_rand(8);
        game::enemy_shoot();
        EXPECT_EQ(g.shot_x, c.end_x);
        EXPECT_EQ(host.frequencies(), (std::vector<uint16_t>{600, 0}));
        EXPECT_EQ(g.lives, 3);
    }
}

// The shot ends at (151, 100) against a wall at x 150; the ship is placed round that point.
TEST_F(Enemies, HitBoxEdges) {
    struct BoxCase {
        int16_t ship_x, ship_y;
        bool hit;
    };
    const BoxCase cases[] = {
        {154, 97, false},   // end x = ship_x - 3
        {153, 97, true},    // ship_x - 2
        {132, 97, true},    // ship_x + 19
        {131, 97, false},   // ship_x + 20
        {140, 102, false},  // end y = ship_y - 2
        {140, 101, true},   // ship_y - 1
        {140, 95, true},    // ship_y + 5
        {140, 94, false},   // ship_y + 6
    };
    for (const BoxCase& c : cases) {
        SetUp();
        g.ship_x = c.ship_x;
        g.ship_y = c.ship_y;
        g.enemy_a_x = 200;
        g.enemy_a_y = 99;
        pc::setfillstyle(pc::SOLID_FILL, 1);
        pc::bar(150, 80, 150, 120);
        prime_rand(8);
        game::enemy_shoot();
        ASSERT_EQ(g.shot_x, 151);
        ASSERT_EQ(g.shot_y, 100);
        EXPECT_EQ(g.key == 255, c.hit) << c.ship_x << "," << c.ship_y;
        EXPECT_EQ(g.lives, c.hit ? 2 : 3);
        EXPECT_EQ(host.frequencies().back(), 0);
    }
}

TEST_F(Enemies, ShotStoppedByTheShipHitsIt) {
    g.ship_x = 125;
    g.ship_y = 97;
    game::put_sprite(g.ship_x / 4, g.ship_y, game::img_ship);
    g.enemy_a_x = 200;
    g.enemy_a_y = 99;
    prime_rand(8);
    game::enemy_shoot();
    // Row 99 of the ship is first coloured at x 137.
    EXPECT_EQ(g.shot_x, 138);
    EXPECT_EQ(g.shot_y, 100);
    EXPECT_EQ(g.key, 255);
    EXPECT_EQ(g.lives, 2);
}

}  // namespace
