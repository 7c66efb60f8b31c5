// Ship contact: enemies first, then a depot, then rock; and the loss of a ship.
#include "play/contact.h"

#include <cstdint>

#include "platform/graphics.h"
#include "platform/services.h"
#include "play/fuel.h"
#include "screen/images.h"
#include "screen/palette.h"
#include "screen/put_sprite.h"
#include "state/game_state.h"
#include "state/key_codes.h"

namespace game {

namespace {

struct Probe {
    int dx, dy;
};

// Just outside the ship's picture: two ahead of the nose, the rest above or below it.
constexpr Probe kRedProbes[] = {{16, 3}, {4, 4}, {1, 4}, {-1, 5}, {10, 4}};
constexpr Probe kRockProbes[] = {{17, 3}, {4, -1}, {4, 4}, {10, 4}};

bool probe_finds(const Probe& p, int color) {
    return pc::getpixel(w16(g.ship_x + p.dx), w16(g.ship_y + p.dy)) == color;
}

template <size_t N>
bool any_probe_finds(const Probe (&probes)[N], int color) {
    for (const Probe& p : probes)
        if (probe_finds(p, color)) return true;
    return false;
}

bool enemy_touches(int16_t ex, int16_t ey) {
    return ex < w16(g.ship_x + 17) && ex > w16(g.ship_x - 7) && ey < w16(g.ship_y + 4) &&
           ey > w16(g.ship_y - 5);
}

// The enemy is wiped, the ship goes, and the points come after the loss, even for the last ship.
void crash_into_enemy(int16_t ex, int16_t ey) {
    put_sprite(w16(ex / 4), ey, img_blank4);
    lose_ship();
    g.score += 10;
}

void draw_wreck() {
    pc::putimage(g.ship_x, g.ship_y, img_ship_blank, pc::COPY_PUT);
    pc::putimage(g.ship_x, g.ship_y, img_wreck_mask, pc::AND_PUT);
    pc::putimage(g.ship_x, g.ship_y, img_wreck, pc::XOR_PUT);
}

// A falling two-note siren. The low note passes through 0 (ignored by the speaker) into
// values that wrap to inaudible frequencies.
void play_siren() {
    g.tone = 400;
    for (g.loop_count = 0; g.loop_count <= 20; g.loop_count++) {
        g.tone -= 230;
        pc::sound(static_cast<uint16_t>(g.tone));
        pc::delay(7);
        g.tone += 220;
        pc::sound(static_cast<uint16_t>(g.tone));
        pc::delay(5);
    }
}

void draw_blast() {
    pc::putimage(w16(g.ship_x - 2), w16(g.ship_y - 2), img_blast_mask, pc::AND_PUT);
    pc::putimage(w16(g.ship_x - 2), w16(g.ship_y - 2), img_blast, pc::XOR_PUT);
}

// Erase this section's red progress back to its first column; the dividers stay.
void roll_back_progress() {
    pc::setcolor(kColorFree);
    pc::setlinestyle(pc::SOLID_LINE, 0, 1);
    int16_t first = w16(w16(w16(g.section - 1) * g.progress_step) + g.progress_left - 1);
    for (g.column_x = w16(g.progress_left + g.progress_x); g.column_x > first; g.column_x--) {
        if (pc::getpixel(g.column_x, 182) != kColorRock) pc::line(g.column_x, 182, g.column_x, 194);
    }
    pc::setlinestyle(pc::DASHED_LINE, 0, 1);
}

}  // namespace

void check_ship_contact() {
    if (enemy_touches(g.enemy_a_x, g.enemy_a_y)) {
        crash_into_enemy(g.enemy_a_x, g.enemy_a_y);
        return;
    }
    if (enemy_touches(g.enemy_b_x, g.enemy_b_y)) {
        crash_into_enemy(g.enemy_b_x, g.enemy_b_y);
        return;
    }
    if (any_probe_finds(kRedProbes, kColorRed) && g.depot_x > w16(g.ship_x - 48)) {
        collect_depot();
        return;
    }
    if (any_probe_finds(kRockProbes, kColorRock)) lose_ship();
}

void lose_ship() {
    draw_wreck();
    play_siren();
    draw_blast();
    pc::delay(20);
    pc::nosound();
    pc::delay(10);
    g.key = kKeyLost;
    g.lives -= 1;
    g.enemy_a_x = 1;
    g.enemy_b_x = 1;
    roll_back_progress();
    g.profile_pos = 90;
}

}  // namespace game
