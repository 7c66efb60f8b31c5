// Moves a window of video memory sideways by whole bytes (modes 1 and 2), or scrolls it by
// character rows as the video BIOS does (modes 6 and 7). Called once per frame by play_section.
#pragma once
#include <cstdint>

namespace game {

void scroll_window(int16_t mode, int16_t count, int16_t top, int16_t left, int16_t bottom,
                   int16_t right, int16_t fill);

}  // namespace game
