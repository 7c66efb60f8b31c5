// The window's own keys, which never reach the game: what F1 shows in the window's title, and
// what README's key table lists (a test holds the two together).
#pragma once

namespace host {

struct WindowKey {
    const char* keys;
    const char* does;
};

inline constexpr WindowKey kWindowKeys[] = {
    {"Alt+Enter or F11", "full screen"},
    {"F12", "screenshot"},
    {"Pause", "pause"},
    {"Ctrl+M", "sound off and on"},
    {"Ctrl+Plus", "louder"},
    {"Ctrl+Minus", "softer"},
    {"F1", "these keys"},
};

}  // namespace host
