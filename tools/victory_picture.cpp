// The victory picture: the ship out of the cave and under bursts of sparks, the eleven phase
// marks all filled, and the words of the win.
#include "art.h"
#include "pictures.h"
#include "platform/graphics.h"
#include "screen/images.h"

namespace art {
namespace {

constexpr int kGround = 172;

// Hills of rock along the bottom, the cave's mouth open on the left.
int sky_line(int) {
    return 0;  // no ceiling out here
}

int ground_line(int x) {
    int h = 14 + jag(x / 4, 5);
    if (x > 150) h += (x - 150) / 5;
    return kGround - h;
}

// A burst: the blast picture with rays thrown out round it, grey and red in turn.
void burst(int x, int y) {
    static const int ray[16][2] = {{0, -10}, {4, -9},  {7, -7},  {9, -4}, {10, 0}, {9, 4},
                                   {7, 7},   {4, 9},   {0, 10},  {-4, 9}, {-7, 7}, {-9, 4},
                                   {-10, 0}, {-9, -4}, {-7, -7}, {-4, -9}};
    const int cx = x + 12, cy = y + 12;
    for (int i = 0; i < 16; ++i) {
        pc::setcolor(i % 2 ? 2 : 3);
        int n = i % 2 ? 2 : 3;  // long and short rays
        pc::line(cx + ray[i][0] * 14 / 10, cy + ray[i][1] * 14 / 10,
                 cx + ray[i][0] * (10 + 5 * n) / 10, cy + ray[i][1] * (10 + 5 * n) / 10);
    }
    scaled_image(game::img_boom, x, y, 1);
}

}  // namespace

void draw_victory() {
    framed_heading("VICTORY");
    pc::setcolor(1);
    pc::outtextxy((320 - 8 * 22) / 2, 52, "ALL ELEVEN PHASES WON!");

    // The eleven phases as marks of the progress bar, every one filled; the ice stage in cyan.
    pc::setcolor(1);
    pc::rectangle(36, 66, 283, 78);
    for (int i = 0; i < 11; ++i) {
        int x = 38 + i * 22;
        pc::setfillstyle(pc::SOLID_FILL, i == 5 ? 3 : 2);
        pc::bar(x, 68, x + 19, 76);
    }

    // Out of the cave: the old ceiling ends at the left, the ground rolls on under the bursts.
    cave(4, 315, 84, kGround, sky_line, ground_line);
    pc::setfillstyle(pc::SOLID_FILL, 1);
    for (int x = 4; x < 64; x += 4) {
        int reach = 44 - (x - 4) * (x - 4) / 90;
        pc::bar(x, 84, x + 3, 84 + reach + jag(x, 5));
    }
    pc::setcolor(2);
    pc::line(40, 137, 74, 137);  // the trail of the last flight out

    burst(196, 96);
    burst(258, 100);
    burst(140, 104);
    scaled_image(game::img_ship, 76, 128, 4);

    pc::setcolor(3);
    pc::outtextxy((320 - 8 * 13) / 2, 181, "Press any key");
}

}  // namespace art
