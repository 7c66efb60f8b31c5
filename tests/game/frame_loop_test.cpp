#include "play/frame_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "cave/cave.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "play/fuel.h"
#include "state/game_state.h"
#include "support/play_screen.h"
#include "support/test_host.h"

namespace {

using game::g;

// A section of phase 1 as the section set-up leaves it, on a cleared screen: no cave is drawn
// unless a test asks for one, and the enemy slots never spawn.
class FrameLoop : public test::PlayScreenTest<test::TestHost> {
  protected:
    void SetUp() override {
        PlayScreenTest::SetUp();
        test::phase_one_cave();
        g.profile_pos = 0;
        g.enemy_a_timer = -30000;
        g.enemy_b_timer = -30000;
        pc::setcolor(1);
        game::refuel();
        g.ship_x = g.ship_old_x = 105;
        g.ship_y = g.ship_old_y = 69;
    }

    // Runs frames until the loop ends or `frames` have passed; true when the loop ended itself.
    bool run(int64_t frames) {
        host.max_frames = frames;
        try {
            game::play_section();
        } catch (const pc::ProcessExit&) {
            return false;
        }
        return true;
    }
};

TEST_F(FrameLoop, PlaceShipFindsTheFirstOpenRowBelowTheCeiling) {
    struct Case {
        int16_t cave_gap;
        int ceiling_rows;  // rock at x 105 from row 30 down to 30 + ceiling_rows - 1; 0: none
        int16_t probe_y;
        int16_t ship_y;
    };
    const Case cases[] = {
        {76, 0, 0, 69},    // phase 1: (105, 30) is black at once
        {72, 0, 0, 65},    // phase 2
        {66, 11, 12, 73},  // rock on rows 30..40: reads 30, 32, ... 40 and stops on 42
        {66, 12, 12, 73},  // rows 30..41: the odd row 41 is never read
        {66, 13, 14, 77},  // rows 30..42
        {64, 30, 30, 93},
    };
    for (const Case& c : cases) {
        SetUp();
        g.cave_gap = c.cave_gap;
        for (int y = 30; y < 30 + c.ceiling_rows; ++y) pc::write_pixel(105, y, 1);
        pc::write_pixel(105, 31 + c.probe_y, 1);  // the odd row below the stop is not read
        game::place_ship();
        SCOPED_TRACE(testing::Message() << "gap " << c.cave_gap << " rows " << c.ceiling_rows);
        EXPECT_EQ(g.probe_y, c.probe_y);
        EXPECT_EQ(g.ship_x, 105);
        EXPECT_EQ(g.ship_y, c.ship_y);
        EXPECT_EQ(g.ship_old_x, 105);
        EXPECT_EQ(g.ship_old_y, c.ship_y);
    }
}

TEST_F(FrameLoop, PlaceShipInTheFilledCaveOfPhaseOne) {
    game::fill_cave();
    g.ship_y = 0;
    game::place_ship();
    EXPECT_EQ(g.probe_y, 0);
    EXPECT_EQ(g.ship_y, 69);
}

TEST_F(FrameLoop, ArrowKeysMoveTheShipWithinItsLimits) {
    struct Case {
        test::Key key;
        int16_t x, y, want_x, want_y;
    };
    const Case cases[] = {
        {test::key_up(), 105, 49, 105, 45},      {test::key_up(), 105, 45, 105, 45},
        {test::key_right(), 221, 69, 229, 69},   {test::key_right(), 225, 69, 225, 69},
        {test::key_left(), 101, 69, 89, 69},     {test::key_left(), 97, 69, 97, 69},
        {test::key_down(), 105, 69, 105, 73},    {test::key_down(), 105, 161, 105, 165},
        {test::key_char('a'), 105, 69, 105, 69},
    };
    for (const Case& c : cases) {
        SetUp();
        g.ship_x = g.ship_old_x = c.x;
        g.ship_y = g.ship_old_y = c.y;
        pc::push_key(c.key.character, c.key.scan);
        EXPECT_FALSE(run(1));
        SCOPED_TRACE(testing::Message()
                     << "scan " << int(c.key.scan) << " at " << c.x << "," << c.y);
        EXPECT_EQ(g.ship_x, c.want_x);
        EXPECT_EQ(g.ship_y, c.want_y);
        EXPECT_EQ(g.key, 13);
    }
}

TEST_F(FrameLoop, OnlyTheFirstOfTwoKeysTypedInOneFrameCounts) {
    host.frame_keys[1] = {test::key_up(), test::key_down()};
    std::vector<int16_t> ys;
    host.on_frame = [&] {
        ys.push_back(g.ship_y);
        EXPECT_EQ(pc::keys_waiting(), 0) << "frame " << host.frames;
    };
    EXPECT_FALSE(run(3));
    EXPECT_EQ(ys, (std::vector<int16_t>{69, 65, 65}));
}

TEST_F(FrameLoop, LoopTestHoldsBeforeTheFirstFrame) {
    struct Case {
        int16_t key, lives, section;
        bool plays;
    };
    const Case cases[] = {
        {27, 4, 1, false}, {255, 4, 1, false}, {13, 4, 1, true},
        {13, 0, 1, true},  {13, -1, 1, false}, {13, 4, 0, false},
        {13, 4, 6, false}, {13, 4, 12, false}, {13, 4, 7, true},
    };
    for (const Case& c : cases) {
        SetUp();
        g.key = c.key;
        g.lives = c.lives;
        g.section = c.section;
        const bool ended = run(1);
        SCOPED_TRACE(testing::Message() << c.key << " " << c.lives << " " << c.section);
        EXPECT_EQ(ended, !c.plays);
        EXPECT_EQ(host.frames, c.plays ? 1 : 0);
    }
}

TEST_F(FrameLoop, EscOrAKeyOf255EndsTheLoopAfterItsFrame) {
    const test::Key keys[] = {test::key_esc(), test::key_char(static_cast<char>(255))};
    for (const test::Key& k : keys) {
        SetUp();
        host.frame_keys[2] = {k};
        g.profile_pos = 40;
        EXPECT_TRUE(run(10));
        EXPECT_EQ(host.frames, 3);
        EXPECT_EQ(g.key, k.character);
        EXPECT_EQ(g.lives, 4);         // nothing was lost
        EXPECT_NE(g.profile_pos, 90);  // the cave stays where play left it
    }
}

TEST_F(FrameLoop, TheLoopEndsInTheFrameWhereTheFifthSectionCompletes) {
    g.section = 5;
    g.profile_pos = 118;
    g.half_step = -1;  // the next column wraps the profile
    EXPECT_TRUE(run(5));
    EXPECT_EQ(host.frames, 1);
    EXPECT_EQ(g.section, 6);
    EXPECT_EQ(g.key, 13);
}

TEST_F(FrameLoop, DividersAreDashedAndLeaveTheMiddleRowsAlone) {
    for (int x = 92; x <= 243; ++x)
        for (int y = 182; y <= 194; ++y) pc::write_pixel(x, y, 3);
    g.key = 27;
    EXPECT_TRUE(run(1));
    EXPECT_EQ(g.progress_left, 93);
    EXPECT_EQ(g.progress_step, 30);
    for (int x = 92; x <= 243; ++x) {
        const bool divider = x >= 122 && (x - 122) % 30 == 0;
        for (int y = 182; y <= 194; ++y) {
            const bool dash = y <= 186 || y >= 190;
            EXPECT_EQ(pc::read_pixel(x, y), divider && dash ? 1 : 3) << x << "," << y;
        }
    }
}

TEST_F(FrameLoop, ProgressColumnForThePositionButNeverOnADivider) {
    struct Case {
        int16_t section, profile_pos, progress_x;
        bool painted;
    };
    const Case cases[] = {
        {1, 0, 0, true},   {1, 115, 28, true}, {1, 116, 29, false}, {1, 118, 29, false},
        {2, 60, 45, true}, {2, 0, 30, true},   {3, 118, 89, false}, {5, 117, 149, false},
    };
    for (const Case& c : cases) {
        SetUp();
        g.section = c.section;
        g.profile_pos = c.profile_pos;
        EXPECT_FALSE(run(1));
        SCOPED_TRACE(testing::Message() << c.section << " " << c.profile_pos);
        EXPECT_EQ(g.progress_x, c.progress_x);
        const int x = 93 + c.progress_x;
        for (int y = 182; y <= 194; ++y) {
            const int want = c.painted ? 2 : (y >= 187 && y <= 189 ? 0 : 1);
            EXPECT_EQ(pc::read_pixel(x, y), want) << "row " << y;
        }
        int red = 0;
        for (int cx = 92; cx <= 243; ++cx) red += pc::read_pixel(cx, 190) == 2;
        EXPECT_EQ(red, c.painted ? 1 : 0);
    }
}

TEST_F(FrameLoop, TheLaserStillFiresWithAnEmptyTank) {
    g.fuel_used = 200;
    pc::push_key(' ', 57);
    EXPECT_FALSE(run(1));
    EXPECT_GT(g.laser_end_x, g.ship_x);
    // The beam's tone starts at 1000 and the frame lowers it by 200 for the 25 ms the beam
    // stays on the screen, in game time.
    const auto& t = host.tones;
    auto pause = std::find_if(t.begin(), t.end(), [](auto& e) { return e.second == 800; });
    ASSERT_NE(pause, t.end());
    ASSERT_NE(pause + 1, t.end());
    EXPECT_EQ(pause[-1].second, 1000);
    EXPECT_EQ(pause[1].first - pause[0].first, 25000);
}

// The frame's solid lines (progress column, gauge row) put the dashed style back: the beam
// fired later in the frame is dashed, so it neither paints nor erases its gaps. The pixel
// placed at x 131 is scrolled to the nose + 5, under the first gap, a place the beam never reads.
TEST_F(FrameLoop, TheBeamIsDashedAfterTheFramesSolidLines) {
    struct Case {
        int16_t fuel_used, profile_pos;  // 0: a gauge row goes; entry 0: a progress column
    };
    const Case cases[] = {{0, 116}, {1, 0}};
    for (const Case& c : cases) {
        SetUp();
        g.fuel_used = c.fuel_used;
        g.profile_pos = c.profile_pos;
        pc::write_pixel(131, 72, 3);
        pc::push_key(' ', 57);
        EXPECT_FALSE(run(1));
        SCOPED_TRACE(testing::Message() << c.fuel_used << " " << c.profile_pos);
        EXPECT_EQ(g.laser_end_x, 258);
        EXPECT_EQ(pc::read_pixel(127, 72), 3);
    }
}

// Firing comes before the contact test: with the nose against rock the one-pixel beam is
// drawn over the pixel the first rock probe reads, and its erase leaves it black.
TEST_F(FrameLoop, FiringWithTheNoseAgainstRockClearsTheRockProbe) {
    for (bool fire : {false, true}) {
        SetUp();
        pc::write_pixel(126, 72, 1);  // scrolled to (ship_x + 17, ship_y + 3)
        if (fire) pc::push_key(' ', 57);
        const bool ended = run(2);
        SCOPED_TRACE(fire);
        EXPECT_EQ(ended, !fire);
        EXPECT_EQ(host.frames, fire ? 2 : 1);
        EXPECT_EQ(g.lives, fire ? 4 : 3);
        // Unfired, the blast's mask keeps the rock there.
        EXPECT_EQ(pc::read_pixel(122, 72), fire ? 0 : 1);
    }
}

// The empty tank lets the ship sink after the contact test: rock 4 rows below the lowest
// probes is met in the next frame, not in the frame of the sink. Rows 160 on never scroll.
TEST_F(FrameLoop, TheShipSinksAfterTheContactTest) {
    g.ship_y = g.ship_old_y = 157;
    g.fuel_used = 194;  // 195 in the first frame: 195 % 3 == 0, the ship sinks
    pc::write_pixel(109, 165, 1);
    std::vector<std::pair<int16_t, int16_t>> seen;  // (ship_y, lives) after each frame
    host.on_frame = [&] { seen.emplace_back(g.ship_y, g.lives); };
    EXPECT_TRUE(run(5));
    EXPECT_EQ(seen, (std::vector<std::pair<int16_t, int16_t>>{{161, 4}, {161, 3}}));
    EXPECT_EQ(g.key, 255);
}

// The fire test sees the slot after this frame's spawn: a shooting enemy that would fire from
// x 200 does not once its slot has just respawned at the right edge.
TEST_F(FrameLoop, EnemyFireIsTestedAfterTheSpawn) {
    for (int16_t timer : {int16_t{10}, int16_t{45}}) {
        SetUp();
        g.floor_top = 140;
        g.ceiling_bottom = 60;
        g.enemy_a_kind = 2;
        g.enemy_a_timer = timer;
        g.enemy_a_x = 204;
        g.enemy_a_y = 131;
        g.fire_threshold = -1;
        g.shot_x = -50;
        EXPECT_FALSE(run(1));
        const bool respawned = timer == 45;
        SCOPED_TRACE(timer);
        EXPECT_EQ(g.enemy_a_x, respawned ? 252 : 200);
        EXPECT_EQ(g.shot_x != -50, !respawned);
        const std::vector<uint16_t> hz = host.frequencies();
        EXPECT_EQ(std::count(hz.begin(), hz.end(), 600), respawned ? 0 : 1);
    }
}

// The depot's room test reads floor_top after this frame's new column: two enemies at the
// right edge on row 80 leave room under any floor of phase 1 (118 and lower), not under the
// stale floor_top 60 the frame starts with.
TEST_F(FrameLoop, DepotRoomIsJudgedOnTheNewColumnsFloor) {
    game::fill_cave();
    g.floor_top = 60;
    g.fuel_used = 74;
    g.enemy_a_x = g.enemy_b_x = 238;
    g.enemy_a_y = g.enemy_b_y = 80;
    EXPECT_FALSE(run(1));
    EXPECT_GE(g.floor_top, 118);
    EXPECT_EQ(g.depot_x, 236);
    EXPECT_EQ(g.fuel_used, 75);
}

// Held down, the ship sinks onto the floor; the lost section restarts from entry 0.
TEST_F(FrameLoop, DownUntilTheFloorEndsTheShip) {
    game::fill_cave();
    game::place_ship();
    pc::push_key(0, 80);
    for (int64_t f = 1; f < 60; ++f) host.frame_keys[f] = {test::key_down()};
    EXPECT_TRUE(run(60));
    EXPECT_EQ(g.key, 255);
    EXPECT_EQ(g.lives, 3);
    EXPECT_EQ(g.profile_pos, 90);
    EXPECT_GE(g.ship_y, 113);  // the floor's top lies between rows 118 and 156 in phase 1
    EXPECT_LE(g.ship_y, 153);
    game::fill_cave();
    EXPECT_EQ(g.profile_pos, 0);
}

TEST_F(FrameLoop, EachPassOfTheLoopEndsWithOneFrameNotice) {
    host.frame_keys[4] = {test::key_esc()};
    int64_t notices = 0;
    host.on_frame = [&] { ++notices; };
    EXPECT_TRUE(run(100));
    EXPECT_EQ(notices, 5);
    EXPECT_EQ(g.fuel_used, 5);
}

}  // namespace
