// Fuel: the gauge drains a row every fuel_rate frames, depots are set on the cave floor twice
// a tankful, and an empty tank takes the controls away.
#include "play/fuel.h"

#include <cstdint>

#include "platform/graphics.h"
#include "platform/services.h"
#include "screen/images.h"
#include "screen/palette.h"
#include "state/game_state.h"
#include "state/key_codes.h"

namespace game {

namespace {

// fuel_rate is set once at start-up; a state that never went through start-up has no gauge
// running rather than a division by zero.
bool gauge_running() {
    return g.fuel_rate != 0;
}

int16_t gauge_rows_used() {
    return w16(g.fuel_used / g.fuel_rate);
}

bool on_gauge_row() {
    return g.fuel_used % g.fuel_rate == 0;
}

// The floor column at x 238 was added three frames ago: find the top of its rock from the
// newest floor_top, up through rock and then down through the opening.
void find_depot_floor() {
    g.depot_y = g.floor_top;
    while (pc::getpixel(238, g.depot_y) != kColorFree && g.depot_y > 0) g.depot_y -= 1;
    while (pc::getpixel(238, g.depot_y) != kColorRock && g.depot_y < 199) g.depot_y += 1;
    g.depot_y -= 10;
}

bool room_for_depot() {
    if (g.enemy_a_x < 222 && g.enemy_b_x < 222) return true;
    int16_t clear_row = w16(g.floor_top - 28);
    return g.enemy_a_y < clear_row && g.enemy_b_y < clear_row;
}

}  // namespace

void refuel() {
    pc::bar(283, 31, 291, 69);
    g.fuel_used = 0;
}

void fuel_gauge_step() {
    if (!gauge_running() || !on_gauge_row()) return;
    int16_t q = gauge_rows_used();
    if (w16(q + 31) < 70) {
        pc::setlinestyle(pc::SOLID_LINE, 0, 1);
        pc::setcolor(kColorFree);
        pc::line(283, w16(31 + q), 291, w16(31 + q));
        pc::setlinestyle(pc::DASHED_LINE, 0, 1);
    }
}

void place_depot() {
    if (!gauge_running()) return;
    int16_t q = gauge_rows_used();
    if ((q != 31 && q != 15) || !on_gauge_row()) return;
    if (!room_for_depot()) {
        // Try again in four frames; the gauge holds still meanwhile.
        g.fuel_used -= 4;
        return;
    }
    g.depot_x = 236;
    find_depot_floor();
    pc::getimage(w16(g.depot_x - 5), w16(g.depot_y - 8), w16(g.depot_x + 19), w16(g.depot_y + 16),
                 g.depot_under);
    pc::putimage(g.depot_x, g.depot_y, img_depot_mask, pc::AND_PUT);
    pc::putimage(g.depot_x, g.depot_y, img_depot, pc::XOR_PUT);
}

void low_fuel_beep() {
    if (!gauge_running()) return;
    if (gauge_rows_used() >= 32) {
        pc::sound(2500);
        pc::nosound();
    }
}

void out_of_fuel() {
    if (!gauge_running()) return;
    if (w16(gauge_rows_used() + 32) > 70) {
        if (g.key != kKeyEsc && g.key != kKeyLost) g.key = kKeyNone;
        if (g.fuel_used % 3 == 0) g.ship_y += 4;
    }
}

void collect_depot() {
    int16_t x = g.depot_x <= 86 ? w16(g.depot_x - 4) : w16(g.depot_x - 5);
    pc::putimage(x, w16(g.depot_y - 8), g.depot_under, pc::COPY_PUT);
    g.depot_x = 0;
    refuel();
}

}  // namespace game
