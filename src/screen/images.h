// The fifteen image records of the game, constant data in the layout of video memory:
// width - 1, height - 1 (16-bit little-endian), then rows of 2-bit pixels, four to a byte.
// Drawn by put_sprite and by the graphics library's putimage.
#pragma once
#include <cstdint>

namespace game {

extern const uint8_t* const img_enemy0;
extern const uint8_t* const img_enemy1;
extern const uint8_t* const img_enemy2;
extern const uint8_t* const img_blank4;
extern const uint8_t* const img_spark;
extern const uint8_t* const img_ship;
extern const uint8_t* const img_ship_blank;
extern const uint8_t* const img_wreck;
extern const uint8_t* const img_wreck_mask;
extern const uint8_t* const img_blast;
extern const uint8_t* const img_blast_mask;
extern const uint8_t* const img_depot;
extern const uint8_t* const img_depot_mask;
extern const uint8_t* const img_boom;
extern const uint8_t* const img_boom_mask;

// The enemy pictures by kind 0, 1, 2.
extern const uint8_t* const enemy_images[3];

}  // namespace game
