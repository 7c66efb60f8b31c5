// The game, phase and section loops with their prompts, screens, fly-out and difficulty.
#pragma once
#include <cstdint>

namespace game {

// Game after game while play_again is 'Y': speed, a new game, its phases, the play-again
// question. Called by main.
void game_loop();
// "Enter the game speed (0-9)?" until a digit comes; returns the frame delay in ms, 90 for 0
// down to 0 for 9. Called by game_loop.
int16_t ask_speed();
// Phase 1, four spare ships, score 0, graphics mode 2 (green-red-brown). Called by game_loop.
void start_new_game();
// The ice stage's palette and wider cave, the phase screen and its key, the status panel, the
// first section. Called by game_loop for every phase.
void phase_setup();
// Section after section until the phase is won, the ships run out or Esc; a won phase ends
// with fly_out and phase_advance. Called by game_loop.
void section_loop();
// The ship flies out to the right along the terrain with a falling tone. Called by
// section_loop when the fifth section is done.
void fly_out();
// The next phase's difficulty; after phase 11 the victory picture, and the game ends. Called
// by section_loop after fly_out.
void phase_advance();
// "Would you like to play again (Y/N)?" until Y or N (either case) comes; returns 'Y' or 'N'.
// Called by game_loop.
uint8_t ask_play_again();

}  // namespace game
