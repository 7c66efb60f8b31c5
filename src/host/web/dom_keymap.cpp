/*
 * Turns a browser key code into a scan code, then has bios_keystroke combine that with Shift and
 * Ctrl. Letters and digits get their scan from scan_of_character, other keys from a table.
 */
#include "host/web/dom_keymap.h"

#include <cstdint>

#include "host/shared/pc_keyboard.h"

namespace host {
namespace {

// Codes may share a scan: Enter and NumpadEnter both give 28.
struct Position {
    std::string_view code;
    uint8_t scan;
};

// Where the keys that are not letters or digits sit on the PC keyboard.
constexpr Position kPositions[] = {
    {"Escape", 1},
    {"Minus", 12},
    {"Equal", 13},
    {"Backspace", 14},
    {"Tab", 15},
    {"BracketLeft", 26},
    {"BracketRight", 27},
    {"Enter", 28},
    {"NumpadEnter", 28},
    {"Semicolon", 39},
    {"Quote", 40},
    {"Backquote", 41},
    {"Backslash", 43},
    {"IntlBackslash", 43},
    {"Comma", 51},
    {"Period", 52},
    {"Slash", 53},
    {"NumpadDivide", 53},
    {"NumpadMultiply", 55},
    {"Space", 57},
    {"F1", 59},
    {"F2", 60},
    {"F3", 61},
    {"F4", 62},
    {"F5", 63},
    {"F6", 64},
    {"F7", 65},
    {"F8", 66},
    {"F9", 67},
    {"F10", 68},
    {"Home", 71},
    {"Numpad7", 71},
    {"ArrowUp", 72},
    {"Numpad8", 72},
    {"PageUp", 73},
    {"Numpad9", 73},
    {"NumpadSubtract", 74},
    {"ArrowLeft", 75},
    {"Numpad4", 75},
    {"Numpad5", 76},
    {"ArrowRight", 77},
    {"Numpad6", 77},
    {"NumpadAdd", 78},
    {"End", 79},
    {"Numpad1", 79},
    {"ArrowDown", 80},
    {"Numpad2", 80},
    {"PageDown", 81},
    {"Numpad3", 81},
    {"Insert", 82},
    {"Numpad0", 82},
    {"Delete", 83},
    {"NumpadDecimal", 83},
};

uint8_t scan_of_code(std::string_view code) {
    // The letter is looked up in lower case whatever Shift is, so KeyA asks for 'a'; dom_key
    // applies the modifiers afterwards.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return scan_of_character(static_cast<uint8_t>(code[3] - 'A' + 'a'));
    // The exact length keeps the index within the code, and Digit7 asks for '7'.
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return scan_of_character(static_cast<uint8_t>(code[5]));
    for (const Position& p : kPositions)
        if (p.code == code) return p.scan;
    // 0 is free to mean no key because the table's scans start at 1; F11 ends here and dom_key
    // returns nullopt.
    return 0;
}

}  // namespace

std::optional<Keystroke> dom_key(std::string_view code, bool shift, bool ctrl) {
    uint8_t scan = scan_of_code(code);
    if (scan == 0) return std::nullopt;
    Modifiers mods;
    mods.shift = shift;
    mods.ctrl = ctrl;
    return bios_keystroke(scan, mods);
}

}  // namespace host
