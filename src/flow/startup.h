// Program start-up, graphics set-up and exit, and the small key and memory routines.
#pragma once
#include <cstdint>

namespace game {

// Detects the adapter and opens CGA mode 1; a Hercules card is asked about a CGA emulator,
// anything else without CGA is refused (the process ends). Called by main.
void open_graphics();
// When a file `bookmark` is in the current directory, puts "START" and Enter in the type-ahead
// buffer for the command interpreter. Called by main at its end and before the refusals' exits.
void queue_start_command();
// "Press any key to continue." under the phase screen, then a key. Called by phase_setup.
void wait_any_key();
// A block of size bytes, or "Not enough memory!!!" and the end with status 1. Called by main.
uint8_t* alloc_or_die(uint16_t size);
// The text cursor's shape for the start-up text mode (colour or monochrome). Called before the
// exit when the CGA emulator question is declined.
void normal_cursor();

}  // namespace game
