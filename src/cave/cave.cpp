// The cave: each column's height comes from the profile, alternately an entry of it (table
// column) and the mean of an entry and the next (midpoint column), jittered by random bits.
// The cave keeps no record of its shape: the rock is only the pixels drawn here.
#include "cave/cave.h"

#include "platform/graphics.h"
#include "platform/services.h"
#include "state/game_state.h"

namespace game {

const int16_t profile[kProfileLength] = {
    14, 16, 18, 14, 20, 16, 18, 16, 14, 12,  // 0-9
    14, 16, 18, 20, 18, 20, 22, 24, 26, 28,  // 10-19
    30, 28, 26, 28, 30, 32, 34, 36, 34, 32,  // 20-29
    30, 28, 26, 24, 22, 20, 22, 20, 18, 16,  // 30-39
    18, 20, 22, 20, 18, 16, 14, 16, 14, 12,  // 40-49
    14, 16, 18, 20, 22, 24, 26, 28, 30, 32,  // 50-59
    30, 34, 30, 36, 38, 36, 38, 40, 42, 44,  // 60-69
    46, 44, 42, 40, 36, 40, 38, 36, 34, 32,  // 70-79
    34, 32, 30, 28, 26, 24, 22, 20, 18, 16,  // 80-89
    14, 12, 14, 12, 10, 12, 14, 16, 18, 20,  // 90-99
    18, 16, 18, 20, 22, 24, 22, 26, 22, 26,  // 100-109
    24, 22, 20, 18, 20, 18, 20, 18, 16,      // 110-118
};

namespace {

constexpr int kPlayfieldTop = 20;
constexpr int kPlayfieldBottom = 172;

// The profile read cyclically; also keeps a stray profile_pos from reading outside the table.
int16_t entry(int index) {
    index %= kProfileLength;
    if (index < 0) index += kProfileLength;
    return profile[index];
}

// Sets ceiling_bottom and floor_top of the next column. Returns true when the column wrapped
// the profile back to entry 0.
bool next_column_height() {
    bool wrapped = false;
    int16_t h;
    if (g.half_step == 1) {
        h = w16((entry(g.profile_pos) + entry(g.profile_pos + 1)) / 2);
    } else {
        g.profile_pos = w16(g.profile_pos + 1);
        if (g.profile_pos >= kProfileLength || g.profile_pos < 0) {
            wrapped = g.profile_pos >= kProfileLength;
            g.profile_pos = 0;
        }
        h = profile[g.profile_pos];
    }
    g.half_step = w16(-g.half_step);
    const int r1 = pc::rand() % 2;
    g.ceiling_bottom = w16(h + g.cave_shift + 20 + r1);
    const int r2 = pc::rand() % 2;
    g.floor_top = w16(g.ceiling_bottom + g.cave_gap + r2);
    return wrapped;
}

// Floor from floor_top down to the playfield's bottom; from phase 3 a ceiling from its top
// down to ceiling_bottom (corners passed bottom first; bar orders them).
void draw_floor_and_ceiling(int x, int w) {
    pc::bar(x, g.floor_top, x + w, kPlayfieldBottom);
    if (g.phase > 2) pc::bar(x, g.ceiling_bottom, x + w, kPlayfieldTop);
}

}  // namespace

void fill_cave() {
    for (g.fill_x = 80; g.fill_x < 252; g.fill_x = w16(g.fill_x + 3)) {
        next_column_height();  // the wrap here is not a section: play starts at entry 0
        draw_floor_and_ceiling(g.fill_x, 4);
    }
}

void add_cave_column() {
    for (g.column_x = 250; g.column_x < 252; g.column_x = w16(g.column_x + 4)) {
        if (next_column_height()) g.section = w16(g.section + 1);
        draw_floor_and_ceiling(g.column_x, 5);
        if (g.phase > 3 && g.phase < 11 && g.profile_pos > 50 && g.profile_pos < 80) {
            const int16_t mid = w16(g.floor_top + g.ceiling_bottom) / 2;
            const int16_t r3 = w16(pc::rand() % 2);
            pc::bar(g.column_x, w16(mid - 2), w16(g.column_x + 5), w16(mid + 3 + r3));
        }
    }
}

}  // namespace game
