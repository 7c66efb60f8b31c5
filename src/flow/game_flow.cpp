// The game, phase and section loops with their prompts, screens, fly-out and difficulty.
#include "flow/game_flow.h"

#include "cave/cave.h"
#include "flow/game_main.h"
#include "flow/startup.h"
#include "platform/graphics.h"
#include "platform/picture.h"
#include "platform/services.h"
#include "play/frame_loop.h"
#include "play/fuel.h"
#include "screen/images.h"
#include "screen/palette.h"
#include "screen/put_sprite.h"
#include "state/game_state.h"
#include "state/key_codes.h"
#include "state/keyboard.h"

namespace game {

namespace {

// Must differ from kKeyEsc, or section_loop would end before its first section.
constexpr int16_t kKeyAfterPhaseScreen = 65;
constexpr int16_t kIcePhase = 6;
constexpr int16_t kLastPhase = 11;
// fly_out moves four pixels a step while ship_x is below this, so the last step starts at 236 or
// less and ends at 240 or less.
constexpr int16_t kFlyOutEndX = 237;

// The playfield's rows 20..172: the most moves the fly-out's terrain following makes in one
// step. A gap of fewer than four rows in the rock ahead (left by an erased shot, say) would
// otherwise rock the ship up and down by one row for ever.
constexpr int kMaxFollowMoves = 172 - 20 + 1;

// Blocks until both tones have sounded, with 10 ms of silence between them: 80 and 45 hold the
// caller for 135 ms.
void two_tone_beep(uint16_t first_ms, uint16_t second_ms) {
    pc::sound(140);
    pc::delay(first_ms);
    pc::nosound();
    pc::delay(10);
    pc::sound(80);
    pc::delay(second_ms);
    pc::nosound();
}

// The digits go through the shared g.number_text, so each call overwrites the text of the one
// before.
void draw_number(int x, int y, int16_t value) {
    pc::itoa(value, g.number_text, sizeof g.number_text);
    pc::outtextxy(x, y, g.number_text);
}

bool is_free(int x, int y) {
    return pc::getpixel(x, y) == kColorFree;
}

// The four rows the ship's nose would enter in column xc.
bool nose_blocked(int xc) {
    for (int dy = 0; dy < 4; ++dy)
        if (!is_free(xc, w16(g.ship_y + dy))) return true;
    return false;
}

// Samples four rows above the ship instead of scanning them all. One free sample is enough to
// answer false, which sends follow_terrain upwards.
bool rock_above(int xc) {
    return !is_free(xc, w16(g.ship_y - 4)) && !is_free(xc, w16(g.ship_y - 7)) &&
           !is_free(xc, w16(g.ship_y - 9)) && !is_free(xc, w16(g.ship_y - 12));
}

// Probes the column 17 pixels right of ship_x and moves the ship one row at a time until the four
// nose rows there are free: down when rock_above finds rock at all its samples, otherwise up. The
// direction is chosen anew after each move. After 153 moves it gives up, even if the nose is still
// blocked.
void follow_terrain() {
    int16_t xc = w16(g.ship_x + 17);
    for (int moves = 0; moves < kMaxFollowMoves && nose_blocked(xc); ++moves) {
        if (rock_above(xc))
            ++g.ship_y;
        else
            --g.ship_y;
    }
}

// The play-again answer: a..z count as capitals, every other code stays as it is.
void read_answer() {
    g.key = w16(pc::toupper(get_key()));
}

void draw_phase_screen() {
    pc::cleardevice();
    pc::setlinestyle(pc::SOLID_LINE, 0, 1);
    pc::setcolor(kColorBright);
    pc::outtextxy(130, 85, "PHASE");
    draw_number(180, 85, g.phase);
    pc::setcolor(kColorRed);
    pc::rectangle(123, 81, 200, 95);
    pc::rectangle(121, 79, 202, 97);
    if (g.phase == kIcePhase) {
        pc::setcolor(kColorRock);
        pc::outtextxy(126, 115, "ICE STAGE");
    }
}

// Clears the whole screen, so this is drawn once per phase; section_setup afterwards wipes only
// the playfield and leaves the panel standing.
void draw_status_panel() {
    pc::setcolor(kColorRed);
    pc::cleardevice();
    pc::rectangle(25, 23, 55, 80);
    pc::ltoa(g.score, g.number_text, sizeof g.number_text);
    pc::outtextxy(20, 170, g.number_text);

    pc::setcolor(kColorRock);
    pc::outtextxy(20, 160, "score");
    pc::rectangle(92, 181, 242, 195);

    pc::setcolor(kColorRed);
    pc::rectangle(78, 18, 260, 174);
    pc::rectangle(76, 16, 260, 176);
    pc::outtextxy(140, 5, "PHASE");

    pc::setcolor(kColorBright);
    draw_number(190, 5, g.phase);

    pc::settextstyle(pc::DEFAULT_FONT, pc::HORIZ_DIR, 1);

    pc::setcolor(kColorBright);
    pc::rectangle(272, 127, 318, 170);
    pc::putimage(278, 132, img_enemy1, pc::COPY_PUT);
    pc::putimage(278, 146, img_enemy0, pc::COPY_PUT);
    pc::putimage(278, 160, img_enemy2, pc::COPY_PUT);
    pc::outtextxy(284, 130, "-");
    pc::outtextxy(284, 144, "-");
    pc::outtextxy(284, 158, "-");

    // The points follow the order of the pictures above: kind 1, then 0, then 2.
    pc::setcolor(kColorRock);
    draw_number(293, 130, g.kind_points[1]);
    draw_number(293, 144, g.kind_points[0]);
    draw_number(293, 158, g.kind_points[2]);
}

// Both loops share g.loop_count, the second going on where the first stopped, so that lost ships
// are blanked. With 4 lives, ships stand at rows 30 to 60 and a blank at 70; with 0 lives all five
// places are blanked. The x of 8 counts units of four pixels, as fly_out's division by 4 shows.
void draw_spare_ships() {
    g.loop_count = 10;
    for (; g.loop_count <= w16(g.lives * 10); g.loop_count += 10)
        put_sprite(8, w16(20 + g.loop_count), img_ship);
    for (; g.loop_count <= 50; g.loop_count += 10)
        put_sprite(8, w16(20 + g.loop_count), img_ship_blank);
}

void section_setup() {
    flush_keyboard();

    pc::setviewport(80, 20, 255, 172, 0);
    pc::clearviewport();
    // Back to the full screen before anything else is drawn: the coordinates from here on are
    // absolute and would otherwise be shifted by the playfield's corner.
    pc::setviewport(0, 0, 319, 199, 0);
    g.depot_x = 0;

    draw_spare_ships();

    pc::setlinestyle(pc::SOLID_LINE, 0, 1);
    pc::setcolor(kColorRock);
    pc::outtextxy(276, 17, "GAS");
    pc::setcolor(kColorBright);
    pc::rectangle(282, 30, 292, 70);
    refuel();

    pc::setlinestyle(pc::DASHED_LINE, 0, 1);
    pc::setcolor(kColorRock);

    fill_cave();
    place_ship();

    g.key = kKeyNone;
    g.enemy_a_timer = 46;
    g.enemy_b_timer = 40;
}

}  // namespace

// The inner loop runs once per phase and ends on Esc or when lives falls below 0. start_new_game
// resets both key and lives, without which the next game would end before its first phase.
void game_loop() {
    while (g.play_again == 'Y') {
        g.frame_delay = ask_speed();
        start_new_game();
        while (g.lives >= 0 && g.key != kKeyEsc) {
            phase_setup();
            section_loop();
        }
        g.play_again = ask_play_again();
    }
}

int16_t ask_speed() {
    pc::cleardevice();
    flush_keyboard();
    pc::delay(10);
    flush_keyboard();

    pc::setcolor(kColorRock);
    pc::outtextxy(40, 70, "Enter the game speed (0-9)?");
    pc::bar(260, 70, 268, 78);
    pc::outtextxy(44, 90, "(0 is slowest, 9 is fastest)");

    // 48 is the code of '0', so '7' (55) gives 7, while 'A' (65) gives 17 and is asked again.
    g.key = w16(get_key() - 48);
    pc::setcolor(kColorRed);
    while (g.key < 0 || g.key > 9) {
        two_tone_beep(80, 45);
        pc::outtextxy(60, 140, "Enter a number from 0-9.");
        flush_keyboard();
        g.key = w16(get_key() - 48);
    }
    // Turns the digit into a delay, a higher speed waiting less: 7 gives (9 - 7) * 10 = 20 ms.
    g.key = w16((9 - g.key) * 10);
    return g.key;
}

void start_new_game() {
    g.fire_threshold = 99;
    g.phase = 1;
    g.section = 0;
    g.depot_x = 0;
    // Chosen to fit fill_cave, which draws 58 columns and moves on one entry every second column:
    // 90 + 29 = 119 wraps to entry 0 just as the playfield is full. half_step must be 1 for this
    // count, so that the first column is a midpoint.
    g.profile_pos = 90;
    g.half_step = 1;
    g.cave_gap = 76;
    g.score = 0;
    g.lives = 4;
    g.bonus_given = 0;
    g.shown_score = g.score;
    pc::setgraphmode(pc::CGAC2);
    g.key = kKeyNone;
    pc::setfillstyle(pc::SOLID_FILL, kColorRock);
}

void phase_setup() {
    g.enemy_a_x = 0;
    g.enemy_b_x = 0;
    if (g.phase == kIcePhase) {
        pc::cleardevice();
        select_cyan_red_grey_palette();
        // Added once, as this runs once per phase. The gap has shrunk from 76 to 57 by then, so
        // the ice stage gets 73.
        g.cave_gap += 16;
    }
    // Keeps the passage centred when the gap changes. The ceiling ends at h + cave_shift + 20 and
    // the floor starts cave_gap lower, so the middle stays at h + 70, jitter aside: a gap of 76
    // gives a shift of 12, a gap of 60 gives 20.
    g.cave_shift = w16(50 - g.cave_gap / 2);

    draw_phase_screen();
    flush_keyboard();
    pc::delay(300);
    wait_any_key();
    g.key = kKeyAfterPhaseScreen;  // nothing pressed here, Esc included, reaches the play

    draw_status_panel();
    // Takes section from 0 to 1. At 0 the test section % 6 != 0 in section_loop would fail and no
    // section would be played.
    g.section += 1;
}

void section_loop() {
    while (g.key != kKeyEsc && g.lives >= 0 && g.section % 6 != 0) {
        section_setup();
        flush_keyboard();
        play_section();
        // Section counts from 1, so 6 means five are done. phase_advance then sets it to 0, which
        // also ends this loop and lets game_loop set up the next phase.
        if (g.section % 6 == 0) {
            fly_out();
            phase_advance();
        }
    }
}

void fly_out() {
    pc::sound(600);
    g.tone = 400;
    while (g.ship_x < kFlyOutEndX) {
        pc::delay(8);
        g.ship_x += 4;
        // Erases at the old position first; once ship_old_x is overwritten below, that place is no
        // longer known.
        put_sprite(w16(g.ship_old_x / 4), g.ship_old_y, img_ship_blank);
        g.ship_old_x = g.ship_x;
        follow_terrain();
        g.ship_old_y = g.ship_y;
        pc::sound(static_cast<uint16_t>(g.tone + 400));
        put_sprite(w16(g.ship_x / 4), g.ship_y, img_ship);
        pc::delay(8);
        g.tone -= 40;
        pc::sound(static_cast<uint16_t>(g.tone + 400));
    }
    pc::nosound();
}

// Steps the difficulty. The firing threshold goes 99, 95, 91, 87, 83 over phases 1 to 5, returns
// to 99 for the ice stage and falls to 79 by phase 11. The gap loses 4 on entering phases 2 to 5
// and 3 on entering each later one.
void phase_advance() {
    g.phase += 1;
    if (g.phase == kIcePhase)
        g.fire_threshold = 99;
    else
        g.fire_threshold -= 4;
    g.section = 0;
    g.profile_pos = 90;
    if (g.phase < kIcePhase)
        g.cave_gap -= 4;
    else
        g.cave_gap -= 3;

    if (g.phase == kLastPhase + 1) {
        pc::cleardevice();
        pc::pcx_set_display(0);
        pc::pcx_display_file(kVictoryPicture, 0, 0, 0);
        flush_keyboard();
        pc::delay(300);
        flush_keyboard();
        g.key = get_key();
        // Below the 0 that section_loop and game_loop both require, so the two loops end and the
        // play-again question follows.
        g.lives = -1;
    }
}

uint8_t ask_play_again() {
    pc::cleardevice();
    pc::setcolor(kColorRed);
    pc::outtextxy(25, 80, "Would you like to play again (Y/N)?");
    flush_keyboard();
    read_answer();
    pc::setcolor(kColorRock);
    while (g.key != 'Y' && g.key != 'N') {
        two_tone_beep(40, 15);
        pc::outtextxy(80, 120, "Enter a 'Y' or 'N'.");
        flush_keyboard();
        read_answer();
    }
    return static_cast<uint8_t>(g.key);
}

}  // namespace game
