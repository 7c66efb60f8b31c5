// The game's two keyboard routines, shared by the prompts, the picture screens and the frame loop.
#pragma once
#include <cstdint>

namespace game {

// Empties the type-ahead buffer. Called before every prompt and in every frame after its key.
void flush_keyboard();
// Waits for a key: its character, or 300 + scan code for an extended key. Called by the
// prompts and picture screens, and by the frame loop when a key waits.
int16_t get_key();

}  // namespace game
