// Colour roles of the four indices and the palette switch by one port write.
#pragma once
#include <cstdint>

namespace game {

constexpr int kColorFree = 0;    // empty space: every trace and search stops at anything else
constexpr int kColorRock = 1;    // rock, and the colour-1 pixels of any picture
constexpr int kColorRed = 2;     // laser, depot body, frames
constexpr int kColorBright = 3;  // enemy shots, highlights

// One word write of 002Eh to port 3D8h: the cyan-red-grey palette. Video memory is unchanged.
void select_cyan_red_grey_palette();

}  // namespace game
