// The game, phase and section loops: prompts, phase screen, status panel, section set-up,
// fly-out, difficulty per phase and the victory.
#include "flow/game_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "flow/startup.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/pcx_encode.h"
#include "platform/services.h"
#include "screen/images.h"
#include "screen/put_sprite.h"
#include "state/game_state.h"
#include "support/screen_checks.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "support/watch_host.h"

using game::g;
using test::picture_at;
using test::text_at;
using test::tone_lengths;

namespace {

// Both corners are inside the box, so the area can be compared exactly: 260..268 by 70..78 holds 9
// x 9 = 81 pixels.
int count_colour(int left, int top, int right, int bottom, int colour) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) n += pc::read_pixel(x, y) == colour;
    return n;
}

// Consecutive repeats removed: a tone asked for again while it sounds changes nothing.
std::vector<uint16_t> collapsed(const std::vector<uint16_t>& hz) {
    std::vector<uint16_t> out;
    // Only neighbours are merged: {600, 600, 800, 800, 760} gives {600, 800, 760}, and a tone that
    // returns after a different one is kept.
    for (uint16_t f : hz)
        if (out.empty() || out.back() != f) out.push_back(f);
    return out;
}

// Starts each test in CGA graphics on a fresh machine. The code under test blocks on key waits, so
// a test first queues its answers with keys() in the order they will be asked for, and looks at
// the screen from the host's hooks while the call is still running.
class Flow : public ::testing::Test {
  public:
    test::WatchHost host;
    test::TempDir dir;

    void SetUp() override {
        test::fresh_machine(host);
        pc::set_data_dirs({});
        g.graph_driver = pc::CGA;
        g.graph_mode = pc::CGAC1;
        pc::initgraph(&g.graph_driver, &g.graph_mode, "");
        // Port 0x3D8 is the CGA mode control register. Starting from 0x2E means a later reading of
        // 0x2A can only come from a write by the game.
        pc::outport(0x3D8, 0x002E);
    }
    // The host is a member of the fixture and dies with it, so it is detached from the machine
    // first.
    void TearDown() override { pc::set_host(nullptr); }
    // Appends to the queue, so several calls in one test add up to a single sequence of answers.
    void keys(std::initializer_list<test::Key> ks) {
        for (test::Key k : ks) host.blocking_keys.push_back(k);
    }
};

TEST_F(Flow, SpeedDigitGivesTheFrameDelay) {
    // The delay is 90 - 10 * digit: '0' gives 90, '5' gives 40 and '9' gives 0.
    const std::pair<char, int16_t> cases[] = {{'0', 90}, {'1', 80}, {'5', 40}, {'9', 0}};
    for (auto [digit, delay] : cases) {
        SCOPED_TRACE(digit);
        host.tones.clear();
        // Taken as the answer, this 3 would give 60, which is none of the expected delays.
        pc::push_key('3', 4);  // typed ahead of the question: not the answer
        keys({test::key_char(digit)});
        EXPECT_EQ(game::ask_speed(), delay);
        // The question leaves the delay, not the typed character, in g.key.
        EXPECT_EQ(g.key, delay);
        EXPECT_TRUE(host.tones.empty());
        // The complaint about a wrong key is written in colour 2 from row 140 on; none of it may
        // appear for a digit.
        EXPECT_EQ(count_colour(0, 140, 319, 147, 2), 0);
    }
}

TEST_F(Flow, SpeedPromptIsDrawnWithTheFillInForce) {
    // Before the first game the library's default fill (3); later games fill in 1.
    for (int later = 0; later < 2; ++later) {
        SCOPED_TRACE(later);
        if (later) game::start_new_game();
        bool drawn = false;
        // The hook runs while ask_speed waits, when the prompt is on the screen. Its result goes
        // into a flag checked after the call, so a hook that never ran fails the test too.
        host.on_wait_key = [&] {
            drawn = text_at(40, 70, "Enter the game speed (0-9)?", 1) &&
                    text_at(44, 90, "(0 is slowest, 9 is fastest)", 1) &&
                    count_colour(260, 70, 268, 78, later ? 1 : 3) == 81 &&
                    count_colour(259, 69, 269, 79, 0) == 121 - 81;
        };
        keys({test::key_char('4')});
        game::ask_speed();
        EXPECT_TRUE(drawn);
    }
}

TEST_F(Flow, SpeedQuestionBeepsAtAnythingButADigit) {
    // '/' and ':' are the ASCII neighbours of '0' and '9' and test both ends of the range. The
    // last entry has the scan code of the 0 key but character zero, so it must not pass as a
    // digit.
    const test::Key bad[] = {test::key_char('a'), test::key_esc(),     test::key_up(),
                             test::key_char('/'), test::key_char(':'), {0, 11}};
    for (test::Key k : bad) {
        // Packs both halves of the key into one number for the failure message: '/' with scan 53
        // would read 47053.
        SCOPED_TRACE(static_cast<int>(k.character) * 1000 + k.scan);
        host.tones.clear();
        keys({k, test::key_char('2')});
        EXPECT_EQ(game::ask_speed(), 70);
        using Tone = std::pair<uint16_t, int64_t>;
        // Lengths are in milliseconds: a high tone, a short gap, then a lower tone. The closing
        // silence has no entry here, so the next check looks for it separately.
        EXPECT_EQ(tone_lengths(host), (std::vector<Tone>{{140, 80}, {0, 10}, {80, 45}}));
        EXPECT_EQ(host.frequencies().back(), 0);
        // The message is still there after the valid digit has been accepted.
        EXPECT_TRUE(text_at(60, 140, "Enter a number from 0-9.", 2));
    }
    host.tones.clear();
    keys({test::key_char('x'), test::key_right(), test::key_char('9')});
    EXPECT_EQ(game::ask_speed(), 0);
    // Two wrong keys give two complete beeps, each ending in 0; the accepted digit adds nothing.
    EXPECT_EQ(host.frequencies(), (std::vector<uint16_t>{140, 0, 80, 0, 140, 0, 80, 0}));
}

TEST_F(Flow, PlayAgainTakesYOrNInEitherCase) {
    // The answer comes back in upper case whichever case was typed, so callers need to compare
    // with 'Y' and 'N' only.
    const std::pair<char, uint8_t> cases[] = {{'y', 'Y'}, {'Y', 'Y'}, {'n', 'N'}, {'N', 'N'}};
    for (auto [typed, answer] : cases) {
        SCOPED_TRACE(typed);
        host.tones.clear();
        bool asked = false;
        host.on_wait_key = [&] {
            asked = text_at(25, 80, "Would you like to play again (Y/N)?", 2);
        };
        // In the two 'n' rounds this key would turn the answer into 'Y' if it were not discarded.
        pc::push_key('y', 21);  // typed ahead: thrown away
        keys({test::key_char(typed)});
        EXPECT_EQ(game::ask_play_again(), answer);
        EXPECT_TRUE(asked);
        EXPECT_TRUE(host.tones.empty());
    }
}

TEST_F(Flow, PlayAgainBeepsAtAnyOtherKey) {
    // The last two entries carry the scan codes of the Y and N keys with character zero: the
    // answer is judged by character, not by scan code.
    const test::Key bad[] = {test::key_up(),  test::key_char('x'),
                             test::key_esc(), test::key_char('1'),
                             {0, 21},         {0, 49}};
    for (test::Key k : bad) {
        SCOPED_TRACE(static_cast<int>(k.character) * 1000 + k.scan);
        host.tones.clear();
        keys({k, test::key_char('n')});
        EXPECT_EQ(game::ask_play_again(), 'N');
        using Tone = std::pair<uint16_t, int64_t>;
        // The same two pitches as at the speed question, but shorter: 40 and 15 ms in place of 80
        // and 45.
        EXPECT_EQ(tone_lengths(host), (std::vector<Tone>{{140, 40}, {0, 10}, {80, 15}}));
        EXPECT_TRUE(text_at(80, 120, "Enter a 'Y' or 'N'.", 1));
    }
}

TEST_F(Flow, NewGameResetsStateAndScreen) {
    // Each field is given a value that differs from the one a new game sets, so every check below
    // proves that the field was really written.
    g.phase = 9;
    g.section = 4;
    g.lives = 0;
    g.score = 4321;
    g.shown_score = 99;
    g.bonus_given = 1;
    g.cave_gap = 3;
    g.fire_threshold = 7;
    g.profile_pos = 5;
    g.half_step = -1;
    g.depot_x = 40;
    g.key = 27;
    pc::write_pixel(10, 10, 3);
    game::start_new_game();
    EXPECT_EQ(g.phase, 1);
    EXPECT_EQ(g.section, 0);
    EXPECT_EQ(g.lives, 4);
    EXPECT_EQ(g.score, 0);
    EXPECT_EQ(g.shown_score, 0);
    EXPECT_EQ(g.bonus_given, 0);
    EXPECT_EQ(g.cave_gap, 76);
    EXPECT_EQ(g.fire_threshold, 99);
    // 90 is also where a lost section leaves the profile; fill_cave then starts again from entry
    // 0.
    EXPECT_EQ(g.profile_pos, 90);
    EXPECT_EQ(g.half_step, 1);
    EXPECT_EQ(g.depot_x, 0);
    EXPECT_EQ(g.key, 13);
    EXPECT_EQ(pc::read_pixel(10, 10), 0);
    // The fixture left 0x2E in the register, so this value was written by start_new_game.
    EXPECT_EQ(pc::machine().mode_control, 0x2A);
    EXPECT_EQ(pc::machine().gfx.mode, 2);
    EXPECT_EQ(pc::machine().gfx.fill_style, 1);
    EXPECT_EQ(pc::machine().gfx.fill_color, 1);
}

TEST_F(Flow, DifficultyPerPhaseAndTheIceStage) {
    struct Row {
        int16_t cave_gap, cave_shift, fire_threshold;
    };
    // Difficulty runs in two series. In phases 1 to 5 the gap shrinks by 4 a phase, from 76 to 60.
    // Phase 6 eases back to 73 and the gap then shrinks by 3, down to 58. The fire threshold
    // starts at 99 in both series and drops by 4 a phase.
    const Row table[11] = {{76, 12, 99}, {72, 14, 95}, {68, 16, 91}, {64, 18, 87},
                           {60, 20, 83}, {73, 14, 99}, {70, 15, 95}, {67, 17, 91},
                           {64, 18, 87}, {61, 20, 83}, {58, 21, 79}};
    game::start_new_game();
    bool ice = false, phase_frames = false;
    uint8_t mode_control_on_screen = 0;
    host.on_wait_key = [&] {
        // Leaving phase 11 waits for a key as well; once the phase has passed 11 there is no phase
        // screen to examine.
        if (g.phase > 11) return;
        // Colour 1 appears on the phase screen only with the ice stage, so a single pixel of it is
        // enough to tell.
        ice = count_colour(0, 0, 319, 199, 1) > 0;
        if (ice) {
            EXPECT_TRUE(text_at(126, 115, "ICE STAGE", 1));
        }
        // Two nested frames are probed at opposite corners, the inner at (123, 81) and (200, 95),
        // the outer at (121, 79) and (202, 97), with the black pixel between them at (122, 80).
        phase_frames = text_at(130, 85, "PHASE", 3) && pc::read_pixel(123, 81) == 2 &&
                       pc::read_pixel(200, 95) == 2 && pc::read_pixel(121, 79) == 2 &&
                       pc::read_pixel(202, 97) == 2 && pc::read_pixel(122, 80) == 0 &&
                       text_at(60, 180, "Press any key to continue.", 2);
        mode_control_on_screen = pc::machine().mode_control;
    };
    for (int phase = 1; phase <= 11; ++phase) {
        SCOPED_TRACE(phase);
        // Values other than 0, so that the reset of both enemy slots by phase_setup can be seen.
        g.enemy_a_x = 17;
        g.enemy_b_x = 18;
        // Phase 2 is answered with Esc, the key that would end the frame loop if it were left in
        // g.key.
        keys({phase == 2 ? test::key_esc() : test::key_char(' ')});
        game::phase_setup();
        EXPECT_EQ(g.phase, phase);
        EXPECT_EQ(g.cave_gap, table[phase - 1].cave_gap);
        EXPECT_EQ(g.cave_shift, table[phase - 1].cave_shift);
        EXPECT_EQ(g.fire_threshold, table[phase - 1].fire_threshold);
        EXPECT_EQ(g.section, 1);
        EXPECT_EQ(g.key, 65) << "no key of the phase screen, Esc included, reaches the play";
        EXPECT_EQ(g.enemy_a_x, 0);
        EXPECT_EQ(g.enemy_b_x, 0);
        EXPECT_EQ(ice, phase == 6);
        EXPECT_TRUE(phase_frames);
        EXPECT_EQ(mode_control_on_screen, phase >= 6 ? 0x2E : 0x2A);
        std::string number = std::to_string(phase);
        EXPECT_TRUE(text_at(190, 5, number.c_str(), 3));

        // Section 6 is the state in which the frame loop stops, so the phase counts as complete
        // without playing a frame.
        g.section = 6;  // the fifth section played out
        g.profile_pos = 33;
        // Only the last phase leads to a picture that waits for a key; a key queued earlier would
        // be taken by the next phase screen.
        if (phase == 11) keys({test::key_char('q')});
        game::phase_advance();
        EXPECT_EQ(g.section, 0);
        EXPECT_EQ(g.profile_pos, 90);
        EXPECT_EQ(g.phase, phase + 1);
        // Finishing phase 11 sets lives to -1, the value at which the frame loop refuses to play
        // on.
        EXPECT_EQ(g.lives, phase == 11 ? -1 : 4);
    }
    EXPECT_EQ(g.key, 'q');
}

TEST_F(Flow, StatusPanel) {
    game::start_new_game();
    g.phase = 3;
    g.score = 12345;
    keys({test::key_char(' ')});
    game::phase_setup();
    // Frames: lives column and playfield in 2 (double on three sides, one right edge at 260).
    const struct {
        // The entries of colour 0 lie between or just beside the lines, so a frame that is filled
        // in, too thick or shifted by a pixel fails as well.
        int x, y, colour;
    } pixels[] = {
        {25, 23, 2},   {55, 80, 2},   {40, 23, 2},   {25, 50, 2},   {40, 24, 0},   {92, 181, 1},
        {242, 195, 1}, {150, 181, 1}, {92, 190, 1},  {150, 182, 0}, {78, 18, 2},   {76, 16, 2},
        {260, 174, 2}, {260, 176, 2}, {260, 100, 2}, {258, 100, 0}, {262, 100, 0}, {78, 100, 2},
        {76, 100, 2},  {77, 100, 0},  {150, 174, 2}, {150, 176, 2}, {150, 175, 0}, {150, 17, 0},
        {272, 127, 3}, {318, 170, 3}, {300, 127, 3}, {272, 150, 3}, {150, 100, 0},
    };
    for (auto p : pixels) EXPECT_EQ(pc::read_pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    EXPECT_TRUE(text_at(20, 170, "12345", 2));
    EXPECT_TRUE(text_at(20, 160, "score", 1));
    EXPECT_TRUE(text_at(140, 5, "PHASE", 2));
    EXPECT_TRUE(text_at(190, 5, "3", 3));
    // The legend is ordered by points, not by image number: enemy1 is worth 25, enemy0 50 and
    // enemy2 100.
    EXPECT_TRUE(picture_at(278, 132, game::img_enemy1));
    EXPECT_TRUE(picture_at(278, 146, game::img_enemy0));
    EXPECT_TRUE(picture_at(278, 160, game::img_enemy2));
    for (int y : {130, 144, 158}) EXPECT_TRUE(text_at(284, y, "-", 3)) << y;
    EXPECT_TRUE(text_at(293, 130, "25", 1));
    EXPECT_TRUE(text_at(293, 144, "50", 1));
    EXPECT_TRUE(text_at(293, 158, "100", 1));
    EXPECT_EQ(g.section, 1);
}

TEST_F(Flow, SectionSetUpDrawsSpareShipsAndGauge) {
    for (int16_t lives : {0, 3, 5}) {
        SCOPED_TRACE(lives);
        game::start_new_game();
        keys({test::key_char(' ')});
        game::phase_setup();
        // Has to follow start_new_game, which sets lives to 4.
        g.lives = lives;
        g.fuel_used = 500;
        bool checked = false;
        // The frame count carries over from the previous round, and the limit of one frame is
        // measured against it.
        host.frames = 0;
        host.max_frames = 1;
        host.on_frame = [&] {
            checked = true;
            // Five places lie 10 rows apart, from row 30 to row 70. Places beyond the number of
            // lives must show the blank image: with 3 lives, places 4 and 5.
            for (int n = 1; n <= 5; ++n)
                EXPECT_TRUE(
                    picture_at(32, 20 + 10 * n, n <= lives ? game::img_ship : game::img_ship_blank))
                    << n;
            EXPECT_TRUE(text_at(276, 17, "GAS", 1));
            EXPECT_EQ(pc::read_pixel(282, 30), 3);
            EXPECT_EQ(pc::read_pixel(292, 70), 3);
            EXPECT_EQ(pc::read_pixel(287, 30), 3) << "the gauge frame is solid";
            // The tank is reset from 500 to 0, and the first frame then uses one unit.
            EXPECT_EQ(g.fuel_used, 1) << "refuelled at the set-up";
        };
        // The frame limit is the way out here: it raises ProcessExit after the first frame.
        EXPECT_THROW(game::section_loop(), pc::ProcessExit);
        EXPECT_TRUE(checked);
        // The hook refers to variables of this round, so it is removed before they go out of
        // scope.
        host.on_frame = nullptr;
        host.max_frames = -1;
    }
}

// A cleared playfield with the ship drawn where play left it.
void ship_at(int16_t x, int16_t y) {
    // Comes first because it clears the screen and resets the state that the lines below build on.
    game::start_new_game();
    g.ship_x = g.ship_old_x = x;
    g.ship_y = g.ship_old_y = y;
    // put_sprite counts columns in units of four pixels, so a ship at x 237 is drawn from x 236.
    // That is why the pictures are looked for at 236.
    game::put_sprite(static_cast<int16_t>(x / 4), y, game::img_ship);
}

void rock_rows(int top, int bottom) {
    // A bottom row above the top row, such as 0 and -1, draws nothing; the open passage case
    // relies on this.
    for (int y = top; y <= bottom; ++y)
        for (int x = 80; x <= 255; ++x) pc::write_pixel(x, y, 1);
}

TEST_F(Flow, FlyOutStopsAtX237WithFallingTones) {
    const struct {
        int16_t start_x;
        std::vector<uint16_t> tones;
    } cases[] = {
        {237, {600, 0}},
        {233, {600, 800, 760, 0}},
        {221, {600, 800, 760, 720, 680, 640, 0}},
    };
    // Each step moves the ship 4 pixels. From 237 there is none, so only the opening 600 and the
    // silence are heard; from 221 there are four, and the tone falls by 40 after each.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start_x);
        ship_at(c.start_x, 101);
        host.tones.clear();
        game::fly_out();
        EXPECT_EQ(g.ship_x, 237);
        EXPECT_EQ(g.ship_old_x, 237);
        EXPECT_EQ(g.ship_y, 101);
        EXPECT_EQ(collapsed(host.frequencies()), c.tones);
        EXPECT_TRUE(picture_at(236, 101, game::img_ship));
    }
    // Each half-step lasts 8 ms of game time; a tone asked for again keeps sounding.
    using Tone = std::pair<uint16_t, int64_t>;
    ship_at(221, 101);
    host.tones.clear();
    game::fly_out();
    // Four steps of two half-steps at 8 ms make 64 ms in total. The final 640 has length 0 because
    // silence follows at once.
    EXPECT_EQ(tone_lengths(host),
              (std::vector<Tone>{{600, 8}, {800, 8}, {760, 16}, {720, 16}, {680, 16}, {640, 0}}));
}

TEST_F(Flow, ALongFlyOutEndsInSilence) {
    ship_at(105, 101);
    pc::write_pixel(150, 150, 1);  // nothing but the ship moves
    host.tones.clear();
    game::fly_out();
    EXPECT_EQ(g.ship_x, 237);
    // From 105 to 237 is 132 pixels, or 33 steps of 4, which brings the running tone down to -920.
    EXPECT_EQ(g.tone, 400 - 40 * 33);
    std::vector<uint16_t> hz = collapsed(host.frequencies());
    ASSERT_GE(hz.size(), 6u);
    EXPECT_EQ(std::vector<uint16_t>(hz.begin(), hz.begin() + 5),
              (std::vector<uint16_t>{600, 800, 760, 720, 680}));
    EXPECT_EQ(hz.back(), 0);
    // After 40 Hz the running tone is at or below zero: only inaudible values reach the speaker.
    auto low = std::find(hz.begin(), hz.end(), 40);
    ASSERT_NE(low, hz.end());
    // A negative tone passed as an unsigned 16-bit value wraps to the top of the range: -40
    // becomes 65496. The loop stops before the last entry, which is the closing 0.
    for (auto it = low + 1; it + 1 < hz.end(); ++it) EXPECT_GE(*it, 32768) << *it;
    EXPECT_EQ(pc::read_pixel(150, 150), 1);
    EXPECT_TRUE(picture_at(236, 101, game::img_ship));
    EXPECT_EQ(count_colour(80, 20, 230, 172, 2), 0) << "the ship left no trail";
}

TEST_F(Flow, FlyOutFollowsTheTerrainAhead) {
    const struct {
        const char* name;
        int rock_top, rock_bottom;
        int16_t start_y, end_y;
    } cases[] = {
        {"open passage", 0, -1, 101, 101},
        {"floor ahead: climb over it", 100, 172, 98, 96},
        {"rock above and ahead: sink below it", 20, 150, 32, 151},
    };
    for (const auto& c : cases) {
        // The ship settles at row 96, four rows above a floor that begins at 100, and at row 151,
        // the first one below rock that ends at 150.
        SCOPED_TRACE(c.name);
        ship_at(221, c.start_y);
        rock_rows(c.rock_top, c.rock_bottom);
        game::fly_out();
        EXPECT_EQ(g.ship_x, 237);
        EXPECT_EQ(g.ship_y, c.end_y);
        EXPECT_EQ(g.ship_old_y, c.end_y);
        EXPECT_TRUE(picture_at(236, c.end_y, game::img_ship));
    }
}

TEST_F(Flow, FlyOutSinksOnlyWithRockOnAllFourTestRowsAbove) {
    // Rock down to row 100 blocks the nose at row 100 only, with one free row above at
    // 100 + hole: one row down frees the nose unless the hole is one of the rows tested above.
    for (int hole = -13; hole <= -3; ++hole) {
        SCOPED_TRACE(hole);
        ship_at(221, 100);
        rock_rows(20, 100);
        for (int x = 80; x <= 255; ++x) pc::write_pixel(x, 100 + hole, 0);
        int16_t y_first_step = -1;
        // The 800 tone sounds halfway through the first step, after the ship has made its first
        // move up or down, so the row is caught before later steps change it.
        host.on_speaker = [&](uint16_t hz) {
            if (hz == 800) y_first_step = g.ship_y;
        };
        game::fly_out();
        host.on_speaker = nullptr;
        // With the ship at row 100 these are rows 96, 93, 91 and 88. A gap in any one of them
        // makes the ship climb to 99 instead of sinking to 101.
        bool tested_row = hole == -4 || hole == -7 || hole == -9 || hole == -12;
        EXPECT_EQ(y_first_step, tested_row ? 99 : 101);
    }
}

TEST_F(Flow, FlyOutLooksOnlyAtTheColumnJustAheadOfTheNose) {
    // One column of rock: the first step (x 225) looks at x 242, the later ones miss it.
    for (int column : {241, 242, 243}) {
        SCOPED_TRACE(column);
        ship_at(221, 98);
        for (int y = 100; y <= 172; ++y) pc::write_pixel(column, y, 1);
        game::fly_out();
        EXPECT_EQ(g.ship_y, column == 242 ? 96 : 98);
    }
}

TEST_F(Flow, FlyOutTerrainFollowingCannotBeTrappedInANarrowGap) {
    // Solid rock but one free row: the nose is always blocked and rock is never found on all
    // four test rows above, so the ship would climb one row and sink one row for ever.
    const int gaps[][2] = {{96, 96}, {95, 96}, {94, 96}};
    // Every gap includes row 96, four above the starting row and one of the rows tested before
    // sinking, so the ship begins by climbing.
    for (const auto& gap : gaps) {
        SCOPED_TRACE(gap[0]);
        ship_at(221, 100);
        rock_rows(20, 172);
        for (int y = gap[0]; y <= gap[1]; ++y)
            for (int x = 80; x <= 255; ++x) pc::write_pixel(x, y, 0);
        host.tones.clear();
        game::fly_out();
        EXPECT_EQ(g.ship_x, 237);
        // The exact row is left open; what matters is that the ship gets to x 237 and stays near
        // its starting row.
        EXPECT_GE(g.ship_y, 90);
        EXPECT_LE(g.ship_y, 101);
        // The same tones as an unobstructed flight from 221: moves up and down add no sound of
        // their own.
        EXPECT_EQ(collapsed(host.frequencies()),
                  (std::vector<uint16_t>{600, 800, 760, 720, 680, 640, 0}));
    }
}

TEST_F(Flow, VictoryShowsThePictureWaitsAndEndsTheGame) {
    pc::PcxImage win;
    win.width = 320;
    win.height = 200;
    win.pixels.resize(320 * 200);
    // Runs of seven pixels go through all four colours. The pattern repeats every 28 pixels, which
    // does not divide 320, so consecutive rows differ and a picture shifted by a row would not
    // match.
    for (int i = 0; i < 320 * 200; ++i) win.pixels[i] = static_cast<uint32_t>((i / 7) % 4);
    win.palette = {0x000000, 0x00AAAA, 0xAA0000, 0xAAAAAA};
    // The round without the file must come first, since the file stays in the directory once
    // written. In that round a black screen is expected, and the key is still waited for.
    for (bool picture : {false, true}) {
        SCOPED_TRACE(picture);
        if (picture) dir.write("korvane.win", pc::pcx_encode(win));
        game::start_new_game();
        // start_new_game has just set 0x2A; this puts back the value in force during the later
        // phases, which must still be there at the end.
        pc::outport(0x3D8, 0x002E);
        pc::write_pixel(5, 5, 3);
        g.phase = 11;
        g.lives = 2;
        g.fire_threshold = 83;
        g.cave_gap = 61;
        int shown = -1;
        host.on_wait_key = [&] {
            // Starts at -1 and is zeroed here, so a count of 64000 means that the hook ran and
            // every pixel matched.
            shown = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x)
                    shown += pc::read_pixel(x, y) == (picture ? win.pixels[y * 320 + x] : 0);
        };
        pc::push_key('a', 30);  // typed ahead: does not end the picture
        keys({test::key_right()});
        game::phase_advance();
        EXPECT_EQ(shown, 320 * 200);
        // A key without a character is stored as 300 plus its scan code; the right arrow is 300 +
        // 77.
        EXPECT_EQ(g.key, 377);
        // The two ships still in hand do not matter: lives is forced to -1 so that the game ends.
        EXPECT_EQ(g.lives, -1);
        EXPECT_EQ(g.phase, 12);
        // The step to the next difficulty is taken even when leaving the last phase: 83 - 4 = 79,
        // and the gap 61 - 3 = 58.
        EXPECT_EQ(g.fire_threshold, 79);
        EXPECT_EQ(g.cave_gap, 58);
        EXPECT_EQ(pc::machine().mode_control, 0x2E);
    }
}

// Whole games through the game loop, each section cut short by ending it from the frame hook.
class GameLoop : public Flow {
  public:
    std::vector<int> phases_played;
    std::vector<uint8_t> mode_controls;
    void SetUp() override {
        Flow::SetUp();
        // The tests call game_loop directly, so the answer that lets a game start is supplied
        // here; the loop ends once it has become 'N'.
        g.play_again = 'Y';
    }
};

TEST_F(GameLoop, ElevenPhasesThenVictoryThenANewGameFromPhaseOne) {
    keys({test::key_char('5')});
    for (int phase = 1; phase <= 11; ++phase) keys({test::key_char(' ')});
    // In order: the key that leaves the victory picture, yes to another game, the new speed, and
    // the key for the first phase screen.
    keys({test::key_char('v'), test::key_char('y'), test::key_char('9'), test::key_esc()});
    host.on_frame = [&] {
        phases_played.push_back(g.phase);
        mode_controls.push_back(pc::machine().mode_control);
        // The first eleven frames each complete a phase. From the twelfth on the section is left
        // alone, so the second game stays in phase 1.
        if (phases_played.size() <= 11) g.section = 6;  // the phase is complete
    };
    // A key filed under 12 is read in frame 13, which is why phase 1 is recorded twice at the end.
    host.frame_keys[12] = {test::key_esc()};
    keys({test::key_char('n')});
    game::game_loop();
    EXPECT_EQ(phases_played, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 1}));
    EXPECT_EQ(mode_controls, (std::vector<uint8_t>{0x2A, 0x2A, 0x2A, 0x2A, 0x2A, 0x2E, 0x2E, 0x2E,
                                                   0x2E, 0x2E, 0x2E, 0x2A, 0x2A}));
    // The delay comes from the '9' of the second game: the speed is asked for again with each new
    // game.
    EXPECT_EQ(g.frame_delay, 0);
    EXPECT_EQ(g.play_again, 'N');
    // No answer is left over, so the loop waited for a key exactly as often as planned.
    EXPECT_TRUE(host.blocking_keys.empty());
}

TEST_F(GameLoop, ALastShipLostAsThePhaseCompletesStillFliesOut) {
    keys({test::key_char('5'), test::key_char(' ')});
    host.on_frame = [&] {
        phases_played.push_back(g.phase);
        // The frame completes the phase and loses the last ship at once. Completion has to be
        // handled first, with fly-out and advance to phase 2, before the missing ships end the
        // game.
        g.section = 6;
        g.lives = -1;
        g.key = 255;
    };
    bool asked_after_phase_2 = false;
    host.on_wait_key = [&] {
        // The flag is set only at the final question, where x 237 shows that the fly-out ran to
        // its end.
        if (text_at(25, 80, "Would you like to play again (Y/N)?", 2))
            asked_after_phase_2 = g.phase == 2 && g.ship_x == 237;
    };
    keys({test::key_char('n')});
    game::game_loop();
    EXPECT_EQ(phases_played, std::vector<int>{1});
    EXPECT_TRUE(asked_after_phase_2);
}

TEST_F(GameLoop, EscDuringPlayEndsTheGameWithoutAFlyOut) {
    keys({test::key_char('0'), test::key_esc()});  // Esc on the phase screen: play goes on
    // Read in frame 4, which gives the frame count checked below.
    host.frame_keys[3] = {test::key_esc()};
    bool asked = false;
    host.on_wait_key = [&] {
        // Still in phase 1 and short of x 237: neither the phase advance nor the fly-out took
        // place.
        if (text_at(25, 80, "Would you like to play again (Y/N)?", 2))
            asked = g.phase == 1 && g.ship_x < 237;
    };
    keys({test::key_char('N')});
    game::game_loop();
    EXPECT_EQ(host.frames, 4);
    EXPECT_TRUE(asked);
    EXPECT_EQ(g.frame_delay, 90);
}

}  // namespace
