// The frame loop and the ship's start position and control.
#include "play/frame_loop.h"

#include <cstdint>

#include "cave/cave.h"
#include "platform/graphics.h"
#include "platform/services.h"
#include "play/contact.h"
#include "play/enemies.h"
#include "play/fuel.h"
#include "play/laser.h"
#include "play/score.h"
#include "screen/images.h"
#include "screen/palette.h"
#include "screen/put_sprite.h"
#include "screen/scroll_window.h"
#include "state/game_state.h"
#include "state/key_codes.h"
#include "state/keyboard.h"

namespace game {

namespace {

bool keep_playing() {
    return g.key != kKeyEsc && g.key != kKeyLost && g.lives >= 0 && g.section % 6 != 0;
}

// The five section marks of the progress bar, dashed, so rows 182..183 are always rock colour.
void draw_progress_dividers() {
    g.progress_left = 92;
    g.progress_step = 30;
    pc::setcolor(kColorRock);
    for (g.column_x = 1; g.column_x <= 5; g.column_x++) {
        int16_t x = w16(g.progress_step * g.column_x + g.progress_left);
        pc::line(x, 182, x, 194);
    }
    g.progress_left = 93;
}

// One red column for the current cave position; a divider is never painted over.
void advance_progress() {
    g.progress_x =
        w16(w16(w16(w16(g.profile_pos * 100) / g.profile_length) * g.progress_step) / 100 +
            w16(g.section - 1) * g.progress_step);
    pc::setcolor(kColorRed);
    int16_t x = w16(g.progress_left + g.progress_x);
    if (pc::getpixel(x, 183) != kColorRock) {
        pc::setlinestyle(pc::SOLID_LINE, 0, 1);
        pc::line(x, 182, x, 194);
        pc::setlinestyle(pc::DASHED_LINE, 0, 1);
    }
}

// At most one key a frame: whatever else was typed meanwhile is dropped.
void read_key() {
    if (pc::kbhit()) g.key = get_key();
    flush_keyboard();
}

void move_ship() {
    if (g.key == kKeyNone) return;
    if (g.key == kKeyUp) {
        if (g.ship_y > 45) g.ship_y -= 4;
    } else if (g.key == kKeyDown) {
        g.ship_y += 4;
    } else if (g.key == kKeyRight) {
        if (g.ship_x < 222) g.ship_x += 8;
    } else if (g.key == kKeyLeft) {
        if (g.ship_x > 98) g.ship_x -= 12;
    }
}

void fire() {
    fire_laser();
    g.tone -= 200;
    pc::sound(static_cast<uint16_t>(g.tone));
    pc::delay(25);
    resolve_laser_hit();
}

}  // namespace

void place_ship() {
    // First open row below the ceiling at x 105.
    g.probe_y = 0;
    while (pc::getpixel(105, w16(g.probe_y + 30)) != kColorFree) g.probe_y += 2;
    g.ship_x = 105;
    g.ship_y = w16(w16(w16(g.cave_gap / 2 + g.probe_y + 30) / 4) * 4 + 1);
    g.ship_old_y = g.ship_y;
    g.ship_old_x = g.ship_x;
}

void play_section() {
    draw_progress_dividers();
    while (keep_playing()) {
        pc::delay(1);
        advance_progress();
        read_key();
        put_sprite(w16(g.ship_old_x / 4), g.ship_old_y, img_ship_blank);
        g.ship_old_x = g.ship_x;
        g.ship_old_y = g.ship_y;
        scroll_window(1, 1, 5, 20, 19, 64, 0);
        put_sprite(w16(g.ship_x / 4), g.ship_y, img_ship);
        pc::delay(static_cast<uint16_t>(g.frame_delay));
        // Enemies and depot are drawn once and then travel with the scrolled picture.
        g.enemy_a_x -= 4;
        g.enemy_b_x -= 4;
        g.depot_x -= 4;
        spawn_enemies();
        enemy_fire();
        fuel_gauge_step();
        g.fuel_used += 1;
        add_cave_column();
        place_depot();
        low_fuel_beep();
        if (g.key == kKeyFire) fire();
        check_ship_contact();
        out_of_fuel();
        move_ship();
        if (g.shown_score != g.score) show_score();
        if (g.key != kKeyEsc && g.key != kKeyLost) g.key = kKeyNone;
        pc::frame_end();
    }
}

}  // namespace game
