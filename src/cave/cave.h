// The cave: a constant profile of 119 heights read cyclically, two columns per entry, turned
// into columns of rock. fill_cave is called by the section set-up, add_cave_column each frame.
#pragma once
#include <cstdint>

namespace game {

constexpr int kProfileLength = 119;
extern const int16_t profile[kProfileLength];

void fill_cave();
void add_cave_column();

}  // namespace game
