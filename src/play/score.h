// Score display, the bonus ship and the spare-ship icons.
#pragma once

namespace game {

void show_score();
void draw_lives();

}  // namespace game
