// The title: KORVANE in large letters over a cave in which the ship fires at an enemy, and the
// hint to press a key.
#include <cmath>

#include "art.h"
#include "pictures.h"
#include "platform/graphics.h"
#include "screen/images.h"

namespace art {
namespace {

constexpr int kCaveTop = 66;
constexpr int kCaveBottom = 170;

int ceiling_line(int x) {
    double w = 14 + 9 * std::sin(x * 0.045) + 6 * std::sin(x * 0.13 + 1.0);
    return kCaveTop + static_cast<int>(w) + jag(x / 2, 3);
}

int floor_line(int x) {
    if (x >= 236 && x <= 268) return 150;  // level ground under the depot
    double w = 24 + 10 * std::sin(x * 0.037 + 2.0) + 5 * std::sin(x * 0.11);
    return kCaveBottom - static_cast<int>(w) - jag(x / 2 + 7, 3);
}

}  // namespace

void draw_title() {
    pc::cleardevice();
    pc::setlinestyle(pc::SOLID_LINE, 0, 1);

    // Frame, double like the playfield's.
    pc::setcolor(2);
    pc::rectangle(0, 0, 319, 199);
    pc::rectangle(2, 2, 317, 197);

    const char* name = "KORVANE";
    title_text((320 - text_width(name, 4)) / 2, 14, name, 4, 3, 2, 0);

    cave(4, 315, kCaveTop, kCaveBottom, ceiling_line, floor_line);

    // The ship fires; the laser meets an enemy in a burst of sparks.
    scaled_image(game::img_ship, 40, 104, 3);
    pc::setcolor(2);
    pc::line(88, 110, 170, 110);
    scaled_image(game::img_spark, 172, 104, 3);
    scaled_image(game::img_enemy2, 206, 88, 3);
    scaled_image(game::img_enemy0, 150, 130, 3);
    scaled_image(game::img_depot, 240, 114, 3);

    const char* hint = "Press any key";
    pc::setcolor(3);
    pc::outtextxy((320 - 8 * 13) / 2, 180, hint);
}

}  // namespace art
