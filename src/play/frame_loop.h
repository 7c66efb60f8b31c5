// The frame loop: one pass is one frame of play. Called by the section loop.
#pragma once

namespace game {

void place_ship();
void play_section();

}  // namespace game
