// The frame loop: one pass is one frame of play. Called by the section loop.
#pragma once

namespace game {

// The ship's start: x 105, half the cave's gap below the ceiling, on the ship's grid. Called
// by the section set-up.
void place_ship();
// Frames until Esc, a lost ship, the last ship gone or the fifth section done. Called by
// section_loop.
void play_section();

}  // namespace game
