/*
 * Checks what happens when the ship touches an enemy, the depot or rock, and what losing a ship
 * does to the game state, screen and speaker. A test places coordinates in g and coloured pixels
 * or sprites on the emulated screen, then calls check_ship_contact or lose_ship. Results are read
 * back from g, from the screen, and from the tones and screens the host recorded during the call.
 * Since g and the screen are shared and changed by each contact, table-driven tests call SetUp
 * again before every case.
 */
#include "play/contact.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "screen/images.h"
#include "screen/put_sprite.h"
#include "state/game_state.h"
#include "support/play_screen.h"
#include "support/screen_checks.h"
#include "support/snoop_host.h"
#include "support/test_host.h"

namespace {

using game::g;
using test::image_pixel;

// Deliberately not a multiple of 4: put_sprite takes a column of four pixels, so kShipX / 4 = 26
// puts a picture at x 104, one pixel left of ship_x.
constexpr int kShipX = 105;
constexpr int kShipY = 69;

enum class Outcome { nothing, refuelled, lost };

class Contact : public test::PlayScreenTest<test::SnoopHost> {
  protected:
    // The base class runs first so that these values win. depot_x and fuel_used start nonzero
    // because outcome() recognises refuelling by both having become 0.
    void SetUp() override {
        PlayScreenTest::SetUp();
        g.ship_x = kShipX;
        g.ship_y = kShipY;
        g.progress_left = 93;
        g.progress_step = 30;
        g.progress_x = 0;
        g.profile_pos = 40;
        g.fuel_used = 100;
        g.depot_x = 200;
        g.depot_y = 120;
    }

    // Sorts the state after one call, counting from 4 lives and key 13. A mixed state, such as a
    // life gone while key is not 255, reaches the EXPECT lines and fails there, although the
    // function still returns nothing.
    Outcome outcome() const {
        if (g.lives == 3 && g.key == 255) return Outcome::lost;
        if (g.lives == 4 && g.depot_x == 0 && g.fuel_used == 0) return Outcome::refuelled;
        EXPECT_EQ(g.lives, 4);
        EXPECT_EQ(g.key, 13);
        return Outcome::nothing;
    }
};

// Offsets (dx, dy) from ship_x, ship_y; {16, 3} is pixel (121, 72). The points {4, 4} and {10, 4}
// are in both sets, so there the colour alone decides between refuelling and loss.
const std::set<std::pair<int, int>> kRedProbes = {{16, 3}, {4, 4}, {1, 4}, {-1, 5}, {10, 4}};
const std::set<std::pair<int, int>> kRockProbes = {{17, 3}, {4, -1}, {4, 4}, {10, 4}};

// One pixel at a time around the ship: only the probe points react, each to its colour.
TEST_F(Contact, ProbePointsAroundTheShip) {
    for (int color : {1, 2, 3})
        for (int dy = -3; dy <= 8; ++dy)
            for (int dx = -4; dx <= 21; ++dx) {
                // A reaction changes lives, key and the picture, so each of the 936 placements (3
                // colours, 12 rows, 26 columns) needs a fresh start.
                SetUp();
                pc::write_pixel(kShipX + dx, kShipY + dy, color);
                game::check_ship_contact();
                Outcome want = Outcome::nothing;
                if (color == 2 && kRedProbes.count({dx, dy})) want = Outcome::refuelled;
                if (color == 1 && kRockProbes.count({dx, dy})) want = Outcome::lost;
                ASSERT_EQ(outcome(), want) << "colour " << color << " at " << dx << "," << dy;
            }
}

TEST_F(Contact, EnemyBoxesOfBothSlots) {
    struct Case {
        int16_t x, y;
        bool hit;
    };
    // With the ship at (105, 69) the hits span x 99 to 121, ship_x - 6 to ship_x + 16, and y 65 to
    // 72, ship_y - 4 to ship_y + 3. Both ends are inclusive, and the neighbours just outside must
    // miss.
    const Case cases[] = {
        {99, 67, true},   {98, 67, false},  {121, 67, true},  {122, 67, false}, {110, 65, true},
        {110, 64, false}, {110, 72, true},  {110, 73, false}, {100, 67, true},  {120, 71, true},
        {96, 71, false},  {124, 67, false}, {100, 63, false}, {100, 75, false},
    };
    for (int slot : {0, 1})
        for (const Case& c : cases) {
            SetUp();
            int16_t& x = slot == 0 ? g.enemy_a_x : g.enemy_b_x;
            int16_t& y = slot == 0 ? g.enemy_a_y : g.enemy_b_y;
            x = c.x;
            y = c.y;
            game::check_ship_contact();
            SCOPED_TRACE(testing::Message() << "slot " << slot << " at " << c.x << "," << c.y);
            EXPECT_EQ(outcome(), c.hit ? Outcome::lost : Outcome::nothing);
            EXPECT_EQ(g.score, c.hit ? 10 : 0);
            EXPECT_EQ(g.depot_x, 200);
        }
}

TEST_F(Contact, BothEnemiesInTheirBoxesCostOneShipAndEraseOnlyA) {
    g.enemy_a_x = 100;
    g.enemy_a_y = 67;
    g.enemy_b_x = 120;
    g.enemy_b_y = 71;
    // Columns 25 and 30 are x 100 and 120, so both pictures lie exactly at their enemies'
    // coordinates.
    game::put_sprite(25, 67, game::img_enemy2);
    game::put_sprite(30, 71, game::img_enemy2);
    game::check_ship_contact();
    EXPECT_EQ(g.lives, 3);
    EXPECT_EQ(g.score, 10);
    for (int y = 67; y <= 70; ++y)
        for (int x = 100; x <= 102; ++x) EXPECT_EQ(pc::read_pixel(x, y), 0) << x << "," << y;
    // The right column of B's picture lies beyond the blast and is still there.
    EXPECT_EQ(pc::read_pixel(123, 72), 1);
    EXPECT_EQ(pc::read_pixel(123, 74), 2);
}

// Enemy B is in the box while a red probe and a rock probe are also set. Rock would cost a ship
// too, so the 10 points identify the enemy as the cause, and the unchanged depot and fuel rule out
// refuelling.
TEST_F(Contact, AnEnemyDecidesBeforeDepotAndRock) {
    g.enemy_b_x = 104;
    g.enemy_b_y = 71;
    pc::write_pixel(kShipX + 16, kShipY + 3, 2);
    pc::write_pixel(kShipX + 4, kShipY - 1, 1);
    game::check_ship_contact();
    EXPECT_EQ(outcome(), Outcome::lost);
    EXPECT_EQ(g.score, 10);
    EXPECT_EQ(g.depot_x, 200);
    EXPECT_EQ(g.fuel_used, 100);
}

TEST_F(Contact, DepotAheadBeforeRock) {
    struct Case {
        int16_t depot_x;
        Outcome want;
    };
    // Red and rock are both under probes, so depot_x decides. The limit lies between 57 and 58,
    // which is ship_x - 47; with the depot further left the red pixel is ignored and the rock
    // takes the ship.
    const Case cases[] = {{58, Outcome::refuelled},
                          {57, Outcome::lost},
                          {200, Outcome::refuelled},
                          {0, Outcome::lost},
                          {-8, Outcome::lost}};
    for (const Case& c : cases) {
        SetUp();
        g.depot_x = c.depot_x;
        pc::write_pixel(kShipX + 16, kShipY + 3, 2);
        pc::write_pixel(kShipX + 17, kShipY + 3, 1);
        game::check_ship_contact();
        EXPECT_EQ(outcome(), c.want) << "depot_x " << c.depot_x;
    }
}

TEST_F(Contact, LostShipState) {
    g.enemy_a_x = 180;
    g.enemy_a_y = 55;
    g.enemy_b_x = 60;
    g.enemy_b_y = 99;
    g.score = 70;
    game::lose_ship();
    EXPECT_EQ(g.key, 255);
    EXPECT_EQ(g.lives, 3);
    EXPECT_EQ(g.enemy_a_x, 1);
    EXPECT_EQ(g.enemy_b_x, 1);
    EXPECT_EQ(g.enemy_a_y, 55);
    EXPECT_EQ(g.enemy_b_y, 99);
    EXPECT_EQ(g.profile_pos, 90);
    EXPECT_EQ(g.score, 70);
    EXPECT_EQ(g.depot_x, 200);
    // Later lines are dashed again.
    pc::setcolor(3);
    // Row 182 falls under a dash and row 188 in a gap; a line style left solid would colour both.
    pc::line(300, 182, 300, 194);
    EXPECT_EQ(pc::read_pixel(300, 182), 3);
    EXPECT_EQ(pc::read_pixel(300, 188), 0);
}

TEST_F(Contact, SirenFallsAndWrapsBelowZero) {
    game::lose_ship();
    // 10 and 0 are too low for the speaker and leave the high note sounding.
    const std::vector<uint16_t> want = {170, 390,   160, 380,   150, 370,   140, 360, 130, 350, 120,
                                        340, 110,   330, 100,   320, 90,    310, 80,  300, 70,  290,
                                        60,  280,   50,  270,   40,  260,   30,  250, 20,  240, 230,
                                        220, 65526, 210, 65516, 200, 65506, 190, 0};
    // Each low note is 220 below the high note that follows, and both drop by 10 per round. After
    // 20 the low notes go 10, 0, -10, and -10 read as unsigned 16 bit is 65526.
    EXPECT_EQ(host.frequencies(), want);
    EXPECT_EQ(g.tone, 190);
    // Low notes 7 ms, high notes 5 ms of game time; an ignored low note lengthens the high note
    // before it, and the last one sounds on through the 20 ms pause.
    using Tone = std::pair<uint16_t, int64_t>;
    std::vector<Tone> lengths;
    // A note lasts until the next entry, so the closing 0 gets no length of its own. Time stamps
    // are divided by 1000 to give milliseconds. The 240 lasts 5 + 7 = 12 because the low 10 after
    // it is ignored, and the final 190 lasts 5 + 20 = 25.
    for (size_t i = 0; i + 1 < host.tones.size(); ++i)
        lengths.emplace_back(host.tones[i].second,
                             (host.tones[i + 1].first - host.tones[i].first) / 1000);
    const std::vector<Tone> want_ms = {
        {170, 7},  {390, 5}, {160, 7},   {380, 5}, {150, 7},   {370, 5}, {140, 7},   {360, 5},
        {130, 7},  {350, 5}, {120, 7},   {340, 5}, {110, 7},   {330, 5}, {100, 7},   {320, 5},
        {90, 7},   {310, 5}, {80, 7},    {300, 5}, {70, 7},    {290, 5}, {60, 7},    {280, 5},
        {50, 7},   {270, 5}, {40, 7},    {260, 5}, {30, 7},    {250, 5}, {20, 7},    {240, 12},
        {230, 12}, {220, 5}, {65526, 7}, {210, 5}, {65516, 7}, {200, 5}, {65506, 7}, {190, 25}};
    EXPECT_EQ(lengths, want_ms);
}

// During the siren the ship's place shows the wreck on black: the blank is put at the exact
// x, one pixel right of the ship's picture, whose left column stays.
TEST_F(Contact, WreckIsSeenDuringTheSiren) {
    // Filling the surroundings with colour 1 makes the black blank visible; on an empty screen its
    // edges could not be told from the background.
    pc::bar(kShipX - 8, kShipY - 6, kShipX + 24, kShipY + 10);
    game::put_sprite(kShipX / 4, kShipY, game::img_ship);
    game::lose_ship();
    ASSERT_FALSE(host.seen.empty());
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = -1; dx <= 16; ++dx) {
            // Columns 0 to 15 are the blank and stay 0 except where the wreck's mask is 0 within
            // its first 13 columns. Column 16 is the first one beyond the blank and keeps the
            // background.
            int want = 0;
            if (dx == -1)
                want = image_pixel(game::img_ship, 0, dy);
            else if (dx == 16)
                want = 1;
            else if (dx < 13 && image_pixel(game::img_wreck_mask, dx, dy) == 0)
                want = image_pixel(game::img_wreck, dx, dy);
            ASSERT_EQ(host.pixel_seen(0, kShipX + dx, kShipY + dy), want) << dx << "," << dy;
        }
}

// Reads the screen left after lose_ship has returned, when the blast lies over the wreck, rather
// than a screen recorded during the siren.
TEST_F(Contact, WreckAndBlastPictures) {
    pc::bar(kShipX - 8, kShipY - 6, kShipX + 24, kShipY + 10);
    game::put_sprite(kShipX / 4, kShipY, game::img_ship);
    game::lose_ship();
    struct Case {
        int dx, dy, want;
    };
    const Case cases[] = {
        {10, 2, 3},  // the wreck shows through the blast
        {2, 2, 0},   // the one dark pixel of the blast
        {1, 4, 2},   // the blast is placed at the exact pixel
        {17, 3, 1},  // the blast mask keeps the rock ahead of the nose
        {-3, 0, 1}, {18, 3, 1}, {0, -3, 1}, {0, 6, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc::read_pixel(kShipX + c.dx, kShipY + c.dy), c.want) << c.dx << "," << c.dy;
}

// A ship lost to enemy fire meets the same frame's contact test on its own blast picture.
TEST_F(Contact, TestedAgainOnTheBlastAfterALossByFire) {
    struct Case {
        int16_t depot_x;
        int16_t lives, depot_after;
    };
    // The blast has red at {1, 4}, a red probe, and its mask keeps the rock at {17, 3}. With the
    // depot at the ship the red refuels and lives stay at 3; with depot_x 0 the rock costs a
    // second ship.
    const Case cases[] = {{0, 2, 0}, {kShipX, 3, 0}};
    for (const Case& c : cases) {
        SetUp();
        g.depot_x = c.depot_x;
        g.fuel_used = 100;
        game::put_sprite(kShipX / 4, kShipY, game::img_ship);
        pc::write_pixel(kShipX + 17, kShipY + 3, 1);
        game::lose_ship();
        game::check_ship_contact();
        // outcome() would not do here: key is still 255 from the first loss, so a refuelled ship
        // with 3 lives would be taken for lost.
        EXPECT_EQ(g.lives, c.lives) << "depot_x " << c.depot_x;
        EXPECT_EQ(g.fuel_used, c.lives == 3 ? 0 : 100);
    }
}

// The red fill of the current section goes back to its first column; dividers and the
// sections before stay.
TEST_F(Contact, ProgressRollback) {
    struct Case {
        int16_t section, progress_x;
        int first, last;  // erased columns
    };
    // The first column is 93 + 30 * (section - 1) and the last is 93 + progress_x: section 2 at 47
    // gives 123 to 140. At 29 the sum is 122, a divider, so the erased part ends at 121.
    const Case cases[] = {
        {2, 47, 123, 140}, {2, 30, 123, 123}, {1, 0, 93, 93}, {1, 29, 93, 121}, {3, 89, 153, 181},
    };
    // Dividers stand at 122, 152, 182, 212 and 242. The lower bound matters because (92 - 122) %
    // 30 is also 0.
    auto divider = [](int x) { return x >= 122 && (x - 122) % 30 == 0; };
    for (const Case& c : cases) {
        SetUp();
        for (int x = 93; x <= 242; ++x)
            for (int y = 182; y <= 194; ++y) {
                if (divider(x))
                    pc::write_pixel(x, y, y <= 186 || y >= 190 ? 1 : 0);
                else
                    pc::write_pixel(x, y, 2);
            }
        g.section = c.section;
        g.progress_x = c.progress_x;
        game::lose_ship();
        SCOPED_TRACE(testing::Message() << "section " << c.section << " at " << c.progress_x);
        // One column more on each side than was painted, to show that the erasing does not spill
        // out of the bar.
        for (int x = 92; x <= 243; ++x)
            for (int y = 182; y <= 194; ++y) {
                int want = 2;
                if (x < 93 || x > 242)
                    want = 0;
                else if (divider(x))
                    want = y <= 186 || y >= 190 ? 1 : 0;
                else if (x >= c.first && x <= c.last)
                    want = 0;
                ASSERT_EQ(pc::read_pixel(x, y), want) << x << "," << y;
            }
    }
}

}  // namespace
