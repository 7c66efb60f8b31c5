// The score on the status panel, the bonus ship at 7500 points and the spare-ship icons.
#include "play/score.h"

#include "platform/graphics.h"
#include "platform/services.h"
#include "screen/images.h"
#include "screen/palette.h"
#include "screen/put_sprite.h"
#include "state/game_state.h"

namespace game {

void show_score() {
    // The old number drawn again in black erases it.
    pc::setcolor(kColorFree);
    pc::outtextxy(20, 170, pc::ltoa(g.shown_score, g.number_text, sizeof g.number_text));
    pc::setcolor(kColorBright);
    if (g.score >= 100000) g.score %= 100000;
    pc::outtextxy(20, 170, pc::ltoa(g.score, g.number_text, sizeof g.number_text));
    g.shown_score = g.score;
    if (g.bonus_given == 0 && g.score >= 7500) {
        ++g.lives;
        draw_lives();
        g.bonus_given = 1;
    }
}

void draw_lives() {
    // Icons only; the section set-up draws the blank places.
    const int16_t last = g.lives >= 5 ? 50 : w16(10 * g.lives);
    for (g.loop_count = 10; g.loop_count <= last; g.loop_count += 10)
        put_sprite(8, w16(g.loop_count + 20), img_ship);
}

}  // namespace game
