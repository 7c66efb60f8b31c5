// The title: KORVANE in large letters over a cave in which the ship fires at an enemy, and the
// hint to press a key.
#include "art.h"
#include "pictures.h"
#include "platform/graphics.h"
#include "screen/images.h"

namespace art {
namespace {

constexpr int kCaveTop = 64;
constexpr int kCaveBottom = 172;

// Rock heights that wander by whole steps every 4 pixels, as the cave's columns do.
int wander(int x, int base, int span, int salt) {
    int column = x / 4, h = base;
    for (int i = 0; i <= column; ++i) {
        h += jag(i * 7 + salt, 13) - 6;
        if (h < base - span) h = base - span;
        if (h > base + span) h = base + span;
    }
    return h;
}

int ceiling_line(int x) {
    return kCaveTop + wander(x, 20, 16, 3);
}

int floor_line(int x) {
    if (x >= 232 && x <= 272) return 146;  // level ground under the depot
    return kCaveBottom - wander(x, 30, 20, 11);
}

}  // namespace

void draw_title() {
    framed_heading("KORVANE");
    pc::setcolor(1);
    const char* sub = "a flight through eleven phases";
    pc::outtextxy((320 - 8 * 30) / 2, 50, sub);

    cave(4, 315, kCaveTop, kCaveBottom, ceiling_line, floor_line);

    // The ship fires; the laser meets an enemy in a blast.
    scaled_image(game::img_ship, 36, 104, 3);
    pc::setcolor(2);
    pc::line(84, 110, 158, 110);
    scaled_image(game::img_blast, 150, 102, 2);
    scaled_image(game::img_enemy2, 206, 92, 3);
    scaled_image(game::img_enemy1, 120, 84, 3);
    scaled_image(game::img_depot, 240, 110, 3);

    pc::setcolor(3);
    pc::outtextxy((320 - 8 * 13) / 2, 181, "Press any key");
}

}  // namespace art
