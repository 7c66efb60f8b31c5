// Key codes as get_key returns them: the character of an ordinary key, 300 + scan code of an
// extended one. The frame loop keeps its own two values in the same variable: 13 for no key
// this frame and 255 for a lost ship. Used by the game and section loops and the frame loop.
#pragma once
#include <cstdint>

namespace game {

constexpr int16_t kKeyNone = 13;
constexpr int16_t kKeyEsc = 27;
constexpr int16_t kKeyFire = 32;
constexpr int16_t kKeyLost = 255;
constexpr int16_t kKeyUp = 372;
constexpr int16_t kKeyLeft = 375;
constexpr int16_t kKeyRight = 377;
constexpr int16_t kKeyDown = 380;

}  // namespace game
