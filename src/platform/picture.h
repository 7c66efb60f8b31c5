// The picture toolkit: selects a display type and shows a PCX file straight into video memory.
// Called by the game's flow/ code for the title and victory pictures.
#pragma once
#include <cstdint>

namespace pc {

// Display types 0..9 are accepted (0 is "CGA 320x200x4") and answer 0; others are refused (< 0).
int16_t pcx_set_display(int16_t type);
// Shows a PCX file at (x, y): opened read-only, decoded into video memory, closed. Draws nothing
// unless the screen is in the 320x200 four-colour mode. 0 when shown, a negative code otherwise.
int16_t pcx_display_file(const char* name, int16_t x, int16_t y, int16_t page);

}  // namespace pc
