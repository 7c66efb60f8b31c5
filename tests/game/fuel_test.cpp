#include "play/fuel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "cave/cave.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "play/frame_loop.h"
#include "screen/images.h"
#include "state/game_state.h"
#include "support/play_screen.h"
#include "support/screen_checks.h"
#include "support/test_host.h"

namespace {

using game::g;
using test::image_pixel;

class Fuel : public test::PlayScreenTest<test::TestHost> {
  protected:
    void SetUp() override {
        PlayScreenTest::SetUp();
        test::phase_one_cave();
        g.profile_pos = 90;
    }

    // The cave filled and the ship placed with a full tank; no enemy is ever due.
    static void ship_placed_on_a_full_tank() {
        game::refuel();
        game::fill_cave();
        game::place_ship();
        g.key = 13;
        g.enemy_a_timer = -30000;
        g.enemy_b_timer = -30000;
    }

    // Gauge rows still showing fuel, counted at the bar's middle, and whether they are the
    // bottom rows of the bar.
    static int gauge_rows() {
        int lit = 0;
        for (int y = 31; y <= 69; ++y) lit += pc::read_pixel(287, y) == 1;
        for (int y = 70 - lit; y <= 69; ++y)
            if (pc::read_pixel(283, y) != 1 || pc::read_pixel(291, y) != 1) return -1;
        return lit;
    }
};

// The buffer under a depot holds exactly the record getimage makes of the depot's 25x25
// region, so saving the background never writes past it.
TEST(FuelDepot, BufferFitsTheSavedRegion) {
    EXPECT_EQ(pc::imagesize(0, 0, 24, 24), game::kDepotUnderSize);
}

// A phase-1 section with no enemies and the ship left alone: it drains its tank, gets two
// depots on the floor it never reaches, and sinks onto the rock once the tank is empty.
TEST_F(Fuel, TimelineOfOneTankful) {
    ship_placed_on_a_full_tank();
    ASSERT_EQ(g.ship_y, 69);

    struct Seen {
        int16_t fuel_used, depot_x, ship_y;
        int rows;
        int clicks;
    };
    std::map<int64_t, Seen> seen;
    host.on_frame = [&] {
        const auto hz = host.frequencies();
        seen[host.frames] = {g.fuel_used, g.depot_x, g.ship_y, gauge_rows(),
                             static_cast<int>(std::count(hz.begin(), hz.end(), 2500))};
    };
    host.frame_keys[193] = {test::key_up()};  // read in frame 194: still steers
    host.frame_keys[194] = {test::key_up()};  // read in frame 195: the tank is empty
    host.max_frames = 400;
    ASSERT_NO_THROW(game::play_section());
    EXPECT_EQ(g.key, 255) << "the sinking ship ends on the rock";
    EXPECT_EQ(g.lives, 3);

    for (auto& [frame, s] : seen)
        if (frame <= 194) {
            EXPECT_EQ(s.fuel_used, frame);
        }

    const std::map<int64_t, int> rows = {{1, 38},  {5, 38},  {6, 37},  {75, 24}, {76, 23},
                                         {155, 8}, {156, 7}, {190, 1}, {191, 0}, {200, 0}};
    for (auto [frame, want] : rows) EXPECT_EQ(seen.at(frame).rows, want) << "frame " << frame;

    std::vector<int64_t> placed;
    for (auto& [frame, s] : seen)
        if (s.depot_x == 236) placed.push_back(frame);
    EXPECT_EQ(placed, (std::vector<int64_t>{75, 155}));
    EXPECT_EQ(seen.at(76).depot_x, 232);

    EXPECT_EQ(seen.at(159).clicks, 0);
    EXPECT_EQ(seen.at(160).clicks, 1);
    EXPECT_EQ(seen.at(180).clicks, 21);

    const std::map<int64_t, int16_t> ys = {{193, 69}, {194, 65}, {195, 69}, {196, 69},
                                           {197, 69}, {198, 73}, {201, 77}};
    for (auto [frame, want] : ys) EXPECT_EQ(seen.at(frame).ship_y, want) << "frame " << frame;
}

// While an enemy blocks the place by the floor, the placement waits and the gauge holds.
TEST_F(Fuel, PlacementWaitsForRoom) {
    ship_placed_on_a_full_tank();
    std::map<int64_t, int16_t> fuel;
    std::map<int64_t, int> rows;
    std::vector<int64_t> placed;
    host.on_frame = [&] {
        fuel[host.frames] = g.fuel_used;
        rows[host.frames] = gauge_rows();
        if (g.depot_x == 236) placed.push_back(host.frames);
        // Slot A stays at the right edge, low on the screen, until frame 120.
        g.enemy_a_x = host.frames < 120 ? 234 : -100;
        g.enemy_a_y = g.floor_top;
    };
    host.max_frames = 130;
    EXPECT_THROW(game::play_section(), pc::ProcessExit);
    for (int64_t f = 75; f < 120; ++f) {
        EXPECT_EQ(fuel[f], 71 + (f - 75) % 4) << "frame " << f;
        EXPECT_EQ(rows[f], 24) << "frame " << f;
    }
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0], 123);  // 72 at frame 120, then 73, 74, 75
    EXPECT_EQ(fuel[placed[0]], 75);
}

TEST_F(Fuel, RoomTestForADepot) {
    struct Case {
        int16_t a_x, b_x, a_y, b_y;
        bool placed;
    };
    // floor_top 150: rows above 122 are clear of the floor.
    const Case cases[] = {
        {221, 221, 150, 150, true}, {222, 0, 150, 0, false},   {0, 222, 0, 150, false},
        {222, 222, 121, 121, true}, {222, 0, 122, 0, false},   {0, 230, 121, 122, false},
        {-4, -8, 160, 160, true},   {300, 300, -5, 121, true},
    };
    for (const Case& c : cases) {
        SetUp();
        pc::bar(230, 150, 255, 172);
        g.floor_top = 150;
        g.fuel_used = 75;
        g.enemy_a_x = c.a_x;
        g.enemy_b_x = c.b_x;
        g.enemy_a_y = c.a_y;
        g.enemy_b_y = c.b_y;
        game::place_depot();
        SCOPED_TRACE(testing::Message() << c.a_x << " " << c.b_x << " " << c.a_y << " " << c.b_y);
        EXPECT_EQ(g.depot_x, c.placed ? 236 : 0);
        EXPECT_EQ(g.fuel_used, c.placed ? 75 : 71);
    }
}

TEST_F(Fuel, PlacementOnlyAtTheTwoTriggerCounts) {
    for (int16_t used = 0; used <= 200; ++used) {
        SetUp();
        pc::bar(230, 150, 255, 172);
        g.floor_top = 150;
        g.fuel_used = used;
        game::place_depot();
        const bool trigger = used == 75 || used == 155;
        EXPECT_EQ(g.depot_x, trigger ? 236 : 0) << used;
    }
}

// The depot stands 10 rows above the floor top at x 238, found from floor_top whether that
// lies in the opening or inside the rock; what was under it is saved first.
TEST_F(Fuel, DepotOnTheFloorWithItsBackgroundSaved) {
    const int floor = 140;
    for (int offset : {-6, 0, 5}) {
        SetUp();
        auto background = [&](int x, int y) {
            if (x == 238) return y >= floor ? 1 : 0;
            return (x * 3 + y) % 4;
        };
        for (int y = 100; y <= 172; ++y)
            for (int x = 220; x <= 259; ++x) pc::write_pixel(x, y, background(x, y));
        g.floor_top = static_cast<int16_t>(floor + offset);
        g.fuel_used = 155;
        game::place_depot();
        SCOPED_TRACE(testing::Message() << "floor_top " << g.floor_top);
        ASSERT_EQ(g.depot_x, 236);
        ASSERT_EQ(g.depot_y, floor - 10);
        EXPECT_EQ(under[0] | under[1] << 8, 24);
        EXPECT_EQ(under[2] | under[3] << 8, 24);
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 25; ++c)
                ASSERT_EQ(image_pixel(under.data(), c, r), background(231 + c, floor - 18 + r))
                    << c << "," << r;
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 8; ++c) {
                const int x = 236 + c, y = floor - 10 + r;
                const int want = image_pixel(game::img_depot_mask, c, r) == 3
                                     ? background(x, y)
                                     : image_pixel(game::img_depot, c, r);
                ASSERT_EQ(pc::read_pixel(x, y), want) << c << "," << r;
            }
    }
}

TEST_F(Fuel, CollectionPutsTheBackgroundBackAndRefuels) {
    struct Case {
        int16_t depot_x, put_x;
    };
    const Case cases[] = {{84, 80}, {86, 82}, {87, 82}, {88, 83}, {236, 231}};
    for (const Case& c : cases) {
        SetUp();
        pc::write_pixel(10, 10, 3);  // marks the saved region's top-left corner
        pc::getimage(10, 10, 34, 34, under.data());
        pc::cleardevice();
        g.depot_x = c.depot_x;
        g.depot_y = 100;
        g.fuel_used = 120;
        game::collect_depot();
        SCOPED_TRACE(testing::Message() << "depot_x " << c.depot_x);
        int found = -1;
        for (int x = 0; x < 320; ++x)
            if (pc::read_pixel(x, 92) == 3) found = x;
        EXPECT_EQ(found, c.put_x);
        EXPECT_EQ(g.depot_x, 0);
        EXPECT_EQ(g.fuel_used, 0);
        EXPECT_EQ(gauge_rows(), 39);
    }
}

// The gauge inside its colour-3 frame: refuel fills exactly the bar, and a gauge step takes
// away one whole row, drawn solid, on every fifth count while rows are left; the frame stays.
TEST_F(Fuel, GaugeFillAndRowSteps) {
    struct Case {
        int16_t fuel_used;
        int erased_row;  // 0: none
    };
    const Case cases[] = {{0, 31},   {1, 0},   {4, 0},   {5, 32},  {75, 46},
                          {190, 69}, {194, 0}, {195, 0}, {200, 0}, {71, 0}};
    for (const Case& c : cases) {
        SetUp();
        pc::setcolor(3);
        pc::setlinestyle(pc::SOLID_LINE, 0, 1);
        pc::rectangle(282, 30, 292, 70);
        pc::setlinestyle(pc::DASHED_LINE, 0, 1);
        game::refuel();
        g.fuel_used = c.fuel_used;
        game::fuel_gauge_step();
        SCOPED_TRACE(testing::Message() << "fuel_used " << c.fuel_used);
        for (int y = 29; y <= 71; ++y)
            for (int x = 281; x <= 293; ++x) {
                int want = 0;
                if (y >= 30 && y <= 70 && x >= 282 && x <= 292) {
                    const bool frame = y == 30 || y == 70 || x == 282 || x == 292;
                    want = frame ? 3 : (y == c.erased_row ? 0 : 1);
                }
                ASSERT_EQ(pc::read_pixel(x, y), want) << x << "," << y;
            }
        EXPECT_EQ(pc::machine().gfx.line_style, pc::DASHED_LINE) << "later lines are dashed";
        EXPECT_EQ(g.fuel_used, c.fuel_used);
    }
}

TEST_F(Fuel, AnEmptyTankTakesTheKeysAndSinksTheShip) {
    struct Case {
        int16_t fuel_used, key, want_key, sink;
    };
    const Case cases[] = {
        {194, 372, 372, 0}, {195, 372, 13, 4}, {196, 380, 13, 0},  {197, 375, 13, 0},
        {198, 32, 13, 4},   {195, 27, 27, 4},  {201, 255, 255, 4}, {300, 13, 13, 4},
    };
    for (const Case& c : cases) {
        g.fuel_used = c.fuel_used;
        g.key = c.key;
        g.ship_y = 101;
        game::out_of_fuel();
        EXPECT_EQ(g.key, c.want_key) << c.fuel_used << " " << c.key;
        EXPECT_EQ(g.ship_y, 101 + c.sink) << c.fuel_used;
    }
}

}  // namespace
