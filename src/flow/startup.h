// Program start-up, graphics set-up and exit, and the small keyboard and memory routines.
#pragma once
#include <cstdint>

namespace game {

// The game's entry point: runs the whole program. Called by the host's main; ends by returning
// (normal end) or by pc::exit_process.
void main();

void open_graphics();
void queue_start_command();
void flush_keyboard();
int16_t get_key();
void wait_any_key();
uint8_t* alloc_or_die(uint16_t size);
void normal_cursor();

}  // namespace game
