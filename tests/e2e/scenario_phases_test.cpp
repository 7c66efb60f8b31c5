// Whole games in-process across phase boundaries: the end of phase 1 with the fly-out and the
// phase 2 screen, and the ice stage of phase 6 with the enemy fire that starts in phase 7. The
// game state is touched from the frame hook only to keep the run short and the ship flying:
// a full tank, enemies held back, ships given back, or a phase marked complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "flow/game_main.h"
#include "host/files/dumps.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "screen/images.h"
#include "state/game_state.h"
#include "support/screen_checks.h"
#include "support/test_host.h"
#include "support/watch_host.h"

using game::g;

namespace {

class Scenario : public ::testing::Test {
  public:
    test::WatchHost host;
    void SetUp() override {
        test::fresh_machine(host);
        pc::set_data_dirs({});
        pc::set_seed_override(1);
        // Title, speed 9, phase 1 screen; one more key for each later phase screen.
        host.blocking_keys = {test::key_char('x'), test::key_char('9'), test::key_char('x')};
    }
    void TearDown() override {
        pc::set_seed_override(-1);
        pc::set_host(nullptr);
    }
    void play() {
        try {
            game::main();
        } catch (const pc::ProcessExit& e) {
            EXPECT_EQ(e.status, 0);
        }
    }
};

uint32_t shown_rgb(int x, int y) {
    host::Picture p = host::screen_picture();
    const uint8_t* px = &p.rgb[(y * p.width + x) * 3];
    return static_cast<uint32_t>(px[0] << 16 | px[1] << 8 | px[2]);
}

// Phase 1 played to its end with a full tank and no enemies: five sections of 238 frames, the
// ship flies out to x 237 over the still cave, and the phase 2 screen waits for a key.
TEST_F(Scenario, PhaseOneEndsWithTheFlyOutAndThePhaseTwoScreen) {
    host.blocking_keys.push_back(test::key_char(' '));
    std::vector<int> advances;
    int section = 1;
    host.on_frame = [&] {
        g.fuel_used = 0;
        g.enemy_a_timer = g.enemy_b_timer = 0;
        if (g.phase == 1 && g.section != section) advances.push_back(static_cast<int>(host.frames));
        section = g.section;
    };
    std::vector<int> fly_out_x;
    int fly_out_y = -1;
    bool ship_at_the_end = false, cave_still_there = false;
    host.on_wait_until = [&] {
        if (g.phase != 1 || g.section != 6) return;
        fly_out_x.push_back(g.ship_x);
        if (fly_out_y < 0) fly_out_y = g.ship_y;
        if (g.ship_x == 237) {
            ship_at_the_end = test::picture_at(236, g.ship_y, game::img_ship);
            cave_still_there = pc::read_pixel(150, 172) == 1 && pc::read_pixel(255, 172) == 1;
        }
    };
    bool phase_2_screen = false;
    host.on_wait_key = [&] {
        if (g.phase != 2) return;
        bool frames = true;
        for (int x = 123; x <= 200; ++x)
            frames = frames && pc::read_pixel(x, 81) == 2 && pc::read_pixel(x, 95) == 2;
        for (int y = 79; y <= 97; ++y)
            frames = frames && pc::read_pixel(121, y) == 2 && pc::read_pixel(202, y) == 2;
        bool ice = false;  // "ICE STAGE" is for phase 6 only
        for (int y = 115; y < 123; ++y)
            for (int x = 126; x < 126 + 9 * 8; ++x) ice = ice || pc::read_pixel(x, y) != 0;
        phase_2_screen = test::text_at(130, 85, "PHASE", 3) && test::text_at(180, 85, "2", 3) &&
                         frames && test::text_at(60, 180, "Press any key to continue.", 2) && !ice;
    };
    host.max_frames = 5 * 238 + 3;
    play();

    EXPECT_EQ(advances, (std::vector<int>{238, 476, 714, 952, 1190}));
    ASSERT_FALSE(fly_out_x.empty());
    // From where play left it, 4 pixels a step, each step with two 8 ms waits.
    EXPECT_EQ(fly_out_x.size(), 2u * (237 - 105) / 4);
    for (size_t i = 0; i < fly_out_x.size(); ++i)
        EXPECT_EQ(fly_out_x[i], 105 + 4 * static_cast<int>((i + 1) / 2)) << i;
    EXPECT_EQ(fly_out_y, 69);  // nothing ahead of the nose in phase 1: the ship keeps its row
    EXPECT_TRUE(ship_at_the_end);
    EXPECT_TRUE(cave_still_there);
    EXPECT_TRUE(phase_2_screen);
    // Phase 2 plays from its own start.
    EXPECT_EQ(g.phase, 2);
    EXPECT_EQ(g.section, 1);
    EXPECT_EQ(g.ship_x, 105);
    EXPECT_EQ(g.ship_y, 65);
    EXPECT_EQ(g.fire_threshold, 95);
    EXPECT_EQ(g.cave_gap, 72);
}

// The game is taken to the end of phase 5 in its first frame; phase 6 turns the rock cyan and
// its shooting enemies hold their fire; from phase 7 on they shoot.
TEST_F(Scenario, IceStageInPhaseSixAndEnemyFireFromPhaseSeven) {
    host.blocking_keys.push_back(test::key_char(' '));
    host.blocking_keys.push_back(test::key_char(' '));
    constexpr int kPhase6Frames = 300;
    int phase6_frames = 0, phase6_shooters = 0;
    uint32_t phase1_rock = 0, phase6_rock = 0;
    int phase6_ceiling = -1, phase6_floor = -1;
    uint8_t phase6_mode = 0;
    bool ice_screen = false;
    int16_t phase6_shot_x = 0;
    host.on_frame = [&] {
        g.fuel_used = 0;
        g.lives = 4;
        if (g.phase == 1) {
            phase1_rock = shown_rgb(150, 172);
            g.phase = 5, g.fire_threshold = 83, g.cave_gap = 60;  // phase 5 as it ends
            g.section = 6;
        } else if (g.phase == 6) {
            if (++phase6_frames == 1) {
                phase6_mode = pc::machine().mode_control;
                phase6_ceiling = pc::read_pixel(150, 20);
                phase6_floor = pc::read_pixel(150, 172);
                phase6_rock = shown_rgb(150, 172);
                g.shot_x = -1;  // enemy_shoot would set it
            }
            phase6_shooters += g.enemy_a_kind == 2 && g.enemy_a_x >= 134 && g.enemy_a_x <= 244;
            if (phase6_frames == kPhase6Frames) {
                phase6_shot_x = g.shot_x;
                g.section = 6;
            }
        }
    };
    host.on_wait_key = [&] {
        if (g.phase == 6)
            ice_screen = test::text_at(126, 115, "ICE STAGE", 1) &&
                         test::text_at(180, 85, "6", 3) && pc::palette_rgb(1) == 0x00AAAA;
    };
    // While a shot is on the screen (its 15 ms with the 1000 Hz tone), its far end is drawn.
    struct Shot {
        int16_t phase, threshold, end_colour, drawn;
    };
    std::vector<Shot> shots;
    host.on_wait_until = [&] {
        if (pc::machine().speaker_hz != 1000 || g.phase < 7 || host.tones.size() < 2 ||
            host.tones[host.tones.size() - 2].second != 600)
            return;
        int left = std::min<int>(g.shot_x, g.enemy_a_x - 1),
            right = std::max<int>(g.shot_x, g.enemy_a_x - 1);
        int top = std::min<int>(g.shot_y, g.enemy_a_y + 1),
            bottom = std::max<int>(g.shot_y, g.enemy_a_y + 1);
        int16_t drawn = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) drawn += pc::read_pixel(x, y) == 3;
        shots.push_back({g.phase, g.fire_threshold,
                         static_cast<int16_t>(pc::read_pixel(g.shot_x, g.shot_y)), drawn});
        host.max_frames = host.frames + 1;  // seen: end after this frame
    };
    host.max_frames = 4000;
    play();

    EXPECT_EQ(phase1_rock, 0x00AA00u);
    EXPECT_TRUE(ice_screen);
    EXPECT_EQ(phase6_mode, 0x2E);
    EXPECT_EQ(phase6_ceiling, 1);
    EXPECT_EQ(phase6_floor, 1);
    EXPECT_EQ(phase6_rock, 0x00AAAAu);
    ASSERT_EQ(phase6_frames, kPhase6Frames);
    EXPECT_GT(phase6_shooters, 0) << "no shooting enemy came within range in phase 6";
    EXPECT_EQ(phase6_shot_x, -1) << "an enemy fired in phase 6";

    ASSERT_FALSE(shots.empty()) << "no enemy fired in phase 7";
    const Shot& s = shots.front();
    EXPECT_EQ(s.phase, 7);
    EXPECT_EQ(s.threshold, 95);
    EXPECT_EQ(s.end_colour, 3);
    EXPECT_GE(s.drawn, 5);                        // dashed: 5 of every 8 pixels
    EXPECT_EQ(pc::machine().mode_control, 0x2E);  // still the ice palette
    // The tones of the shot: 600, 1000 while it shows, 800 after it is erased.
    std::vector<uint16_t> hz = host.frequencies();
    const std::vector<uint16_t> shot = {600, 1000, 800};
    EXPECT_NE(std::search(hz.begin(), hz.end(), shot.begin(), shot.end()), hz.end());
}

}  // namespace
