// The game's own blitter: an opaque byte copy of an image record into both video banks at a
// byte column. Called every frame for the ship, and for enemies, sparks and spare-ship icons.
#pragma once
#include <cstdint>

namespace game {

void put_sprite(int16_t column, int16_t y, const uint8_t* image);

// Calls whose image would leave the screen (column + width / 4 > 80, y + height > 200, or a
// negative place). The game never makes one; the soak test watches this stays 0. Such calls
// write only inside video memory.
extern int64_t put_sprite_violations;

}  // namespace game
