// The score display with its wrap below 100000, the one bonus ship and the spare-ship icons.
#include "play/score.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "screen/images.h"
#include "state/game_state.h"
#include "support/screen_checks.h"
#include "support/test_host.h"

using game::g;
using test::image_pixel;

namespace {

using Pixels = std::vector<uint8_t>;

// The score's place on the panel: six cells from (20, 170).
Pixels score_area() {
    Pixels p;
    for (int y = 170; y < 178; ++y)
        for (int x = 20; x < 68; ++x) p.push_back(pc::read_pixel(x, y));
    return p;
}

// How a text alone looks in the score's place, drawn in colour 3 on black.
Pixels text_alone(const char* text) {
    std::vector<uint8_t> keep(pc::machine().vram, pc::machine().vram + pc::kVramSize);
    const uint8_t color = pc::machine().gfx.color;
    std::fill(pc::machine().vram, pc::machine().vram + pc::kVramSize, 0);
    pc::setcolor(3);
    pc::outtextxy(20, 170, text);
    Pixels p = score_area();
    std::copy(keep.begin(), keep.end(), pc::machine().vram);
    pc::setcolor(color);
    return p;
}

bool ship_icon_at(int y) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 16; ++c)
            if (pc::read_pixel(32 + c, y + r) != image_pixel(game::img_ship, c, r)) return false;
    return true;
}

class Score : public ::testing::Test {
  protected:
    test::TestHost host;
    void SetUp() override {
        test::fresh_machine(host);
        g.lives = 2;
        g.bonus_given = 0;
    }
    // The panel as the game leaves it: the shown score on screen in colour 3.
    void show_on_panel(int32_t shown, const char* text) {
        g.shown_score = shown;
        pc::setcolor(3);
        pc::outtextxy(20, 170, text);
    }
};

struct WrapCase {
    int32_t score, kept;
    const char* text;
};

TEST_F(Score, DrawsTheNewScoreOverTheOld) {
    const WrapCase cases[] = {
        {25, 25, "25"},     {99999, 99999, "99999"},  {100000, 0, "0"},
        {100040, 40, "40"}, {250075, 50075, "50075"}, {199999, 99999, "99999"},
    };
    for (const WrapCase& c : cases) {
        SetUp();
        g.bonus_given = 1;
        show_on_panel(88888, "88888");
        g.score = c.score;
        game::show_score();
        EXPECT_EQ(g.score, c.kept) << c.score;
        EXPECT_EQ(g.shown_score, c.kept);
        ASSERT_NE(text_alone(c.text), Pixels(score_area().size(), 0));
        EXPECT_EQ(score_area(), text_alone(c.text)) << c.score;
        EXPECT_STREQ(g.number_text, c.text);
        EXPECT_EQ(pc::machine().gfx.color, 3);
    }
}

struct BonusCase {
    int32_t score;
    int16_t bonus_given, lives;
    int16_t lives_after, bonus_after;
    int icons;  // places that show a ship afterwards
};

TEST_F(Score, BonusShipAt7500Once) {
    // score, bonus given, lives -> lives, bonus given, ship icons
    const BonusCase cases[] = {
        {7499, 0, 2, 2, 0, 0},   {7500, 0, 2, 3, 1, 3},   {7510, 0, 4, 5, 1, 5},
        {8000, 1, 2, 2, 1, 0},   {107500, 1, 2, 2, 1, 0},  // wrapped back past 7500: nothing more
        {100100, 0, 2, 2, 0, 0},                           // wrapped below 7500 before the test
        {7510, 0, -1, 0, 1, 0},  // last ship lost in the frame of the bonus
        {7500, 0, 0, 1, 1, 1},
    };
    for (const BonusCase& c : cases) {
        SetUp();
        show_on_panel(0, "0");
        g.score = c.score;
        g.bonus_given = c.bonus_given;
        g.lives = c.lives;
        game::show_score();
        SCOPED_TRACE(c.score);
        EXPECT_EQ(g.lives, c.lives_after);
        EXPECT_EQ(g.bonus_given, c.bonus_after);
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(ship_icon_at(20 + 10 * i), i <= c.icons) << i;
    }
}

TEST_F(Score, BonusIsGivenOnlyOnce) {
    show_on_panel(0, "0");
    g.score = 7500;
    game::show_score();
    g.score = 7600;
    game::show_score();
    g.score = 100000 + 7500;
    game::show_score();
    EXPECT_EQ(g.lives, 3);
    EXPECT_EQ(g.bonus_given, 1);
}

TEST_F(Score, LastShipLostWithTheBonusDrawsNoIcon) {
    show_on_panel(7490, "7490");
    g.lives = -1;
    g.score = 7500;
    game::show_score();
    EXPECT_EQ(g.lives, 0);
    for (int y = 30; y < 74; ++y)
        for (int x = 32; x < 48; ++x) ASSERT_EQ(pc::read_pixel(x, y), 0) << x << "," << y;
}

TEST_F(Score, DrawLivesFillsFromTheTopAndNeverBlanks) {
    struct LivesCase {
        int16_t lives;
        int icons;
    };
    const LivesCase cases[] = {{-1, 0}, {0, 0}, {1, 1}, {3, 3}, {5, 5}, {7, 5}};
    for (const LivesCase& c : cases) {
        SetUp();
        // A mark in every place: a place without an icon keeps it.
        for (int i = 1; i <= 5; ++i) pc::write_pixel(33, 20 + 10 * i, 1);
        g.lives = c.lives;
        game::draw_lives();
        for (int i = 1; i <= 5; ++i) {
            if (i <= c.icons)
                EXPECT_TRUE(ship_icon_at(20 + 10 * i)) << c.lives << " place " << i;
            else
                EXPECT_EQ(pc::read_pixel(33, 20 + 10 * i), 1) << c.lives << " place " << i;
        }
        EXPECT_EQ(g.lives, c.lives);
        for (int y = 80; y < 110; ++y)
            for (int x = 32; x < 48; ++x) ASSERT_EQ(pc::read_pixel(x, y), 0) << "below the column";
    }
}

}  // namespace
