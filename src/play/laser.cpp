// The ship's laser: the beam traced from the nose, then what the shot destroys.
#include "play/laser.h"

#include <cstdint>

#include "platform/graphics.h"
#include "platform/services.h"
#include "screen/images.h"
#include "screen/palette.h"
#include "screen/put_sprite.h"
#include "state/game_state.h"

namespace game {

namespace {

void sound_tone() {
    pc::sound(static_cast<uint16_t>(g.tone));
}

// Draws in the current colour, red for fire_laser and free for resolve_laser_hit, so the wipe
// needs ship and laser_end_x unchanged between them.
void beam_line() {
    pc::line(w16(g.ship_x + 17), w16(g.ship_y + 3), g.laser_end_x, w16(g.ship_y + 3));
}

// Equality is enough because both keep to four-row grids: ship_y % 4 is 1 and a spawned enemy's y
// % 4 is 3, as with ship 101 and enemy 103.
bool on_laser_row(int16_t enemy_y) {
    return w16(enemy_y - 2) == g.ship_y;
}

bool ahead_of_nose(int16_t x) {
    return x > w16(g.ship_x + 16);
}

// x and y are the slot's own fields: both pictures need the old place, so the slot moves to 1, 1,
// behind the nose, only after them.
void destroy_enemy(int16_t& x, int16_t& y, int16_t kind) {
    g.tone = w16(g.tone + 1000);
    sound_tone();
    put_sprite(w16(x / 4), y, img_spark);
    pc::delay(15);
    g.tone = w16(g.tone + 1000);
    sound_tone();
    put_sprite(w16(x / 4), y, img_blank4);
    y = 1;
    x = 1;
    g.score += static_cast<int32_t>(g.kind_points[kind]);
}

// The corner is the one place_depot saved depot_under from, so the final copy fits exactly.
void destroy_depot() {
    const int16_t bx = w16(g.depot_x - 5), by = w16(g.depot_y - 8);
    g.tone = w16(g.tone + 600);
    sound_tone();
    pc::delay(4);
    pc::putimage(bx, by, img_boom_mask, pc::AND_PUT);
    g.tone = w16(g.tone - 100);
    sound_tone();
    pc::putimage(bx, by, img_boom, pc::XOR_PUT);
    g.tone = w16(g.tone + 600);
    sound_tone();
    g.tone = 400;
    // Each pass ends 10 Hz lower: 170 and 390 first, 20 and 240 last.
    for (g.column_x = 0; g.column_x <= 15; ++g.column_x) {
        g.tone = w16(g.tone - 230);
        sound_tone();
        pc::delay(6);
        g.tone = w16(g.tone + 220);
        sound_tone();
        pc::delay(4);
    }
    // The saved background takes away both the depot and the explosion.
    if (g.depot_under) pc::putimage(bx, by, g.depot_under, pc::COPY_PUT);
    g.depot_x = 0;
}

}  // namespace

void fire_laser() {
    pc::setcolor(kColorRed);
    g.laser_end_x = w16(g.ship_x + 17);
    const int16_t y = w16(g.ship_y + 3);
    // Traced before the beam is drawn, since its own red would stop it. From ship_x 105 an open
    // row gives 122, 130 and on to 258, the first step at or past 252.
    for (;;) {
        const int16_t p = g.laser_end_x;
        // Six of the eight pixels of the step are looked at; +4 and +5 never are.
        if (pc::getpixel(w16(p + 9), y) != kColorFree ||
            pc::getpixel(w16(p + 2), y) != kColorFree ||
            pc::getpixel(w16(p + 6), y) != kColorFree ||
            pc::getpixel(w16(p + 3), y) != kColorFree ||
            pc::getpixel(w16(p + 7), y) != kColorFree || pc::getpixel(p, y) != kColorFree)
            break;
        if (g.laser_end_x >= 252) break;
        g.laser_end_x = w16(g.laser_end_x + 8);
    }
    beam_line();
    g.tone = 1000;
    sound_tone();
}

// The caller has lowered the tone to 800 by now, so a hit sounds 1800 and a miss 600. The tests go
// by positions; laser_end_x serves only the wipe.
void resolve_laser_hit() {
    pc::setcolor(kColorFree);
    const bool a_row = on_laser_row(g.enemy_a_y);
    const bool b_row = on_laser_row(g.enemy_b_y);
    const bool a_ahead = ahead_of_nose(g.enemy_a_x);
    const bool b_ahead = ahead_of_nose(g.enemy_b_x);
    // B in front of A on the row shields A, wherever B is.
    const bool b_shields_a = b_row && g.enemy_b_x < g.enemy_a_x;
    const bool depot_ahead = ahead_of_nose(g.depot_x);

    if ((a_row && a_ahead) || (b_row && b_ahead) ||
        (w16(g.depot_y - 3) < g.ship_y && g.ship_y < w16(g.depot_y + 8) && depot_ahead)) {
        g.tone = w16(g.tone + 1000);
        sound_tone();
        beam_line();
        // One short of the wait in spawn_slot, which counts first: 44 becomes 45 and is refused,
        // then 46 tries a spawn on the second frame.
        if (a_row && !b_shields_a)
            g.enemy_a_timer = 44;
        else if (b_row)
            g.enemy_b_timer = 49;
    } else {
        g.tone = w16(g.tone - 200);
        sound_tone();
        beam_line();
    }

    if (a_row && a_ahead && !b_shields_a)
        destroy_enemy(g.enemy_a_x, g.enemy_a_y, g.enemy_a_kind);
    else if (b_row && b_ahead)
        destroy_enemy(g.enemy_b_x, g.enemy_b_y, g.enemy_b_kind);
    else if (w16(g.depot_y - 5) < g.ship_y && g.ship_y < w16(g.depot_y + 8) && depot_ahead)
        destroy_depot();
    pc::nosound();
}

}  // namespace game
