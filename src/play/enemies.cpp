// Enemy slots A and B: spawning at the right edge, the shooting enemy's fire and its trace.
#include "play/enemies.h"

#include <cstdint>

#include "platform/graphics.h"
#include "platform/services.h"
#include "play/contact.h"
#include "screen/images.h"
#include "screen/palette.h"
#include "screen/put_sprite.h"
#include "state/game_state.h"

namespace game {

namespace {

constexpr int16_t kSpawnX = 252;

// A new row between ceiling and floor, on the enemy grid (y % 4 == 3).
int16_t random_enemy_row() {
    int16_t r = pc::rand();
    int16_t span = w16(g.floor_top - g.ceiling_bottom - 12);
    // The cave always leaves at least 46 here; a zero span would trap the divide.
    if (span == 0) span = 1;
    int16_t t = w16(r % span + g.ceiling_bottom + 2);
    return w16((t / 4) * 4 + 3);
}

// One slot's spawn attempt. The picture is drawn once; the scroll carries it from then on.
void spawn_slot(int16_t& x, int16_t& y, int16_t& kind, int16_t& timer, int16_t wait,
                int16_t kind_base) {
    ++timer;
    if (timer <= wait) return;
    x = kSpawnX;
    y = random_enemy_row();
    // Something already there (another enemy): try again next frame with a new row.
    if (pc::getpixel(kSpawnX, y) != kColorFree ||
        pc::getpixel(kSpawnX + 2, w16(y + 2)) != kColorFree)
        return;
    int16_t r2 = pc::rand();
    kind = w16(r2 % 2 + kind_base);
    put_sprite(w16(x / 4), y, enemy_images[kind]);
    timer = 1;
}

void tone(int16_t hz) {
    pc::sound(static_cast<uint16_t>(hz));
}

}  // namespace

void spawn_enemies() {
    spawn_slot(g.enemy_a_x, g.enemy_a_y, g.enemy_a_kind, g.enemy_a_timer, 45, 1);
    spawn_slot(g.enemy_b_x, g.enemy_b_y, g.enemy_b_kind, g.enemy_b_timer, 50, 0);
}

void enemy_fire() {
    if (g.enemy_a_kind != 2) return;
    if (pc::rand() % 100 <= g.fire_threshold) return;
    if (!(g.ship_x < w16(g.enemy_a_x - 28))) return;
    if (!(w16(g.enemy_a_x + 5) < 252)) return;
    enemy_shoot();
}

void enemy_shoot() {
    pc::setcolor(kColorBright);
    g.shot_x = w16(g.enemy_a_x - 80);
    if (g.shot_x < 84) g.shot_x = 84;
    g.shot_y = w16(pc::rand() % 14 + g.enemy_a_y - 7);
    trace_enemy_shot();
    tone(600);
    if (g.shot_x < w16(g.enemy_a_x - 5)) {
        tone(1000);
        pc::line(w16(g.enemy_a_x - 1), w16(g.enemy_a_y + 1), g.shot_x, g.shot_y);
        pc::setcolor(kColorFree);
        pc::delay(15);
        pc::line(w16(g.enemy_a_x - 1), w16(g.enemy_a_y + 1), g.shot_x, g.shot_y);
        tone(800);
        if (w16(g.ship_y - 2) < g.shot_y && g.shot_y < w16(g.ship_y + 6) &&
            w16(g.ship_x - 3) < g.shot_x && g.shot_x < w16(g.ship_x + 20))
            lose_ship();
    }
    pc::nosound();
}

void trace_enemy_shot() {
    const int16_t sx = w16(g.enemy_a_x - 2);
    const int16_t sy = w16(g.enemy_a_y + 1);
    const int16_t tx = g.shot_x;
    const int16_t ty = g.shot_y;
    const int16_t v = ty > sy ? 1 : -1;
    const int16_t dx = w16(sx - tx);
    const int16_t dy = w16(ty > sy ? ty - sy : sy - ty);
    int16_t e = w16(2 * dy - dx);
    int16_t px = sx;
    int16_t py = sy;
    while (px > tx && pc::getpixel(px, py) == kColorFree) {
        --px;
        if (e > 0) {
            e = w16(e - 2 * dy);
        } else {
            py = w16(py + v);
            e = w16(e + 2 * (dx - dy));
        }
    }
    // Stopped against something: back off one diagonal step, in front of it.
    if (pc::getpixel(px, py) != kColorFree) {
        ++px;
        py = w16(py - v);
    }
    g.shot_x = px;
    g.shot_y = py;
}

}  // namespace game
