// The one table of key cases: what the PC keyboard's BIOS gives for a key, by its position, with
// the modifiers held. The PC keyboard itself, the window's key map, the page's key map and the
// key script are each held to it. A key is named by its position as browsers name it ("KeyA",
// "Digit1", "ArrowUp"); each host's test turns the name into its own key.
#pragma once
#include <cstdint>

namespace test {

struct PcKeyCase {
    const char* key;
    uint8_t position;  // the PC scan code of the key pressed; 0 for a key the PC has not
    bool shift = false, ctrl = false, alt = false, caps = false;
    int character = -1;  // -1: the key gives the game nothing
    int scan = 0;
};

// Built by the table's rows, so that each row reads as key, modifiers, what the BIOS gives.
struct Mods {
    bool shift = false, ctrl = false, alt = false, caps = false;
};
constexpr PcKeyCase key(const char* name, uint8_t position, Mods m, int character, int scan) {
    return PcKeyCase{name, position, m.shift, m.ctrl, m.alt, m.caps, character, scan};
}
constexpr Mods kNone{}, kShift{true}, kCtrl{false, true}, kAlt{false, false, true},
    kCaps{false, false, false, true}, kCapsShift{true, false, false, true};

inline constexpr PcKeyCase kPcKeyCases[] = {
    key("KeyA", 30, kNone, 'a', 30),
    key("KeyA", 30, kShift, 'A', 30),
    key("KeyA", 30, kCaps, 'A', 30),
    key("KeyA", 30, kCapsShift, 'a', 30),
    key("KeyY", 21, kNone, 'y', 21),
    key("KeyY", 21, kShift, 'Y', 21),
    key("KeyN", 49, kShift, 'N', 49),
    key("KeyQ", 16, kNone, 'q', 16),
    key("KeyZ", 44, kNone, 'z', 44),
    key("KeyM", 50, kNone, 'm', 50),
    key("KeyX", 45, kNone, 'x', 45),
    key("KeyC", 46, kCtrl, 3, 46),
    key("KeyX", 45, kAlt, 0, 45),
    key("Digit0", 11, kNone, '0', 11),
    key("Digit1", 2, kNone, '1', 2),
    key("Digit5", 6, kNone, '5', 6),
    key("Digit9", 10, kNone, '9', 10),
    key("Digit8", 9, kShift, '*', 9),
    key("Digit2", 3, kShift, '@', 3),
    key("Digit1", 2, kCaps, '1', 2),  // caps lock is for letters only
    key("Digit3", 4, kAlt, 0, 122),
    key("Minus", 12, kNone, '-', 12),
    key("Equal", 13, kShift, '+', 13),
    key("BracketLeft", 26, kNone, '[', 26),
    key("Semicolon", 39, kShift, ':', 39),
    key("Quote", 40, kNone, '\'', 40),
    key("Backquote", 41, kNone, '`', 41),
    key("Backslash", 43, kNone, '\\', 43),
    key("Comma", 51, kNone, ',', 51),
    key("Slash", 53, kNone, '/', 53),
    key("Slash", 53, kShift, '?', 53),
    key("Space", 57, kNone, ' ', 57),
    key("Space", 57, kShift, ' ', 57),
    key("Enter", 28, kNone, 13, 28),
    key("NumpadEnter", 28, kNone, 13, 28),
    key("Escape", 1, kNone, 27, 1),
    key("Backspace", 14, kNone, 8, 14),
    key("Tab", 15, kNone, 9, 15),
    key("Tab", 15, kShift, 0, 15),
    key("ArrowUp", 72, kNone, 0, 72),
    key("ArrowUp", 72, kShift, 0, 72),
    key("ArrowDown", 80, kNone, 0, 80),
    key("ArrowLeft", 75, kNone, 0, 75),
    key("ArrowRight", 77, kNone, 0, 77),
    key("ArrowRight", 77, kShift, 0, 77),
    // The keypad's digits are its arrows and grey keys, whatever Num Lock says.
    key("Numpad8", 72, kNone, 0, 72),
    key("Numpad2", 80, kNone, 0, 80),
    key("Numpad4", 75, kNone, 0, 75),
    key("Numpad6", 77, kNone, 0, 77),
    key("Home", 71, kNone, 0, 71),
    key("PageDown", 81, kNone, 0, 81),
    key("Delete", 83, kNone, 0, 83),
    key("NumpadSubtract", 74, kNone, '-', 74),
    key("NumpadMultiply", 55, kNone, '*', 55),
    key("F1", 59, kNone, 0, 59),
    key("F2", 60, kNone, 0, 60),
    key("F10", 68, kNone, 0, 68),
    key("F1", 59, kShift, 0, 84),
    key("F2", 60, kCtrl, 0, 95),
    key("F3", 61, kAlt, 0, 106),
    // Keys the game's keyboard read never delivers.
    key("F11", 87, kNone, -1, 0),
    key("F12", 88, kNone, -1, 0),
    key("ShiftLeft", 42, kShift, -1, 0),
    key("ControlRight", 29, kNone, -1, 0),
    key("Pause", 0, kNone, -1, 0),
};

}  // namespace test
