// The cave: a constant profile of 119 heights read cyclically, two columns per entry, turned
// into columns of rock. fill_cave is called by the section set-up, add_cave_column each frame.
#pragma once
#include <cstdint>

namespace game {

constexpr int kProfileLength = 119;
extern const int16_t profile[kProfileLength];

// The playfield's cave from x 80 to the right edge. Called by the section set-up.
void fill_cave();
// One new column at the right edge; the section advances when the profile wraps. Called by
// play_section after the fuel gauge.
void add_cave_column();

}  // namespace game
