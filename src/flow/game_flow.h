// The game, phase and section loops with their prompts, screens, fly-out and difficulty.
#pragma once
#include <cstdint>

namespace game {

void game_loop();  // inside main: while play_again is 'Y'
int16_t ask_speed();
void start_new_game();
void phase_setup();
void section_loop();
void fly_out();
void phase_advance();
uint8_t ask_play_again();

}  // namespace game
