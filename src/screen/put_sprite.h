// The game's own blitter: an opaque byte copy of an image record into both video banks at a
// byte column. Called every frame for the ship, and for enemies, sparks and spare-ship icons.
#pragma once
#include <cstdint>

namespace game {

void put_sprite(int16_t column, int16_t y, const uint8_t* image);

}  // namespace game
