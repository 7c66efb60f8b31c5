// The victory picture: the ship out of the cave under bursts of sparks, eleven phase marks all
// filled, and the words of the win.
#include "art.h"
#include "pictures.h"
#include "platform/graphics.h"
#include "screen/images.h"

namespace art {

void draw_victory() {
    pc::cleardevice();
    pc::setlinestyle(pc::SOLID_LINE, 0, 1);
    pc::setcolor(2);
    pc::rectangle(0, 0, 319, 199);
    pc::rectangle(2, 2, 317, 197);

    const char* won = "VICTORY";
    title_text((320 - text_width(won, 4)) / 2, 14, won, 4, 3, 2, 0);
    pc::setcolor(1);
    pc::outtextxy((320 - 8 * 22) / 2, 60, "ALL ELEVEN PHASES WON!");

    // Eleven phase marks, all filled.
    for (int i = 0; i < 11; ++i) {
        int x = 39 + i * 22;
        pc::setcolor(1);
        pc::rectangle(x, 80, x + 16, 92);
        pc::setfillstyle(pc::SOLID_FILL, i == 5 ? 1 : 2);
        pc::bar(x + 2, 82, x + 14, 90);
    }

    scaled_image(game::img_ship, 112, 130, 6);
    pc::setcolor(3);
    pc::outtextxy((320 - 8 * 13) / 2, 180, "Press any key");
}

}  // namespace art
