// The icon: the ship in a cave, 16x16 pixels in the top left corner of the screen, drawn with the
// game's own ship and the cave's rock colour.
#include "art.h"
#include "pictures.h"
#include "screen/images.h"

namespace art {
namespace {

// Rows of rock in each column, from the top and from the bottom.
constexpr int kCeiling[kIconSize] = {3, 3, 2, 2, 3, 4, 4, 3, 2, 2, 2, 3, 3, 4, 3, 3};
constexpr int kFloor[kIconSize] = {3, 3, 4, 4, 3, 3, 2, 2, 3, 4, 4, 5, 4, 4, 3, 3};

int ceiling_line(int x) {
    return kCeiling[x] - 1;
}

int floor_line(int x) {
    return kIconSize - kFloor[x];
}

}  // namespace

void draw_icon() {
    cave(0, kIconSize - 1, 0, kIconSize - 1, ceiling_line, floor_line);
    scaled_image(game::img_ship, 0, 6, 1);
}

}  // namespace art
