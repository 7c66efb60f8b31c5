/*
 * Turns a browser's KeyboardEvent.code, with shift and ctrl, into the character and scan code of a
 * PC keystroke. Letters, digits and punctuation are looked up by their plain character in kRows,
 * where the place in the row gives the scan code; the other keys have fixed pairs or, for F1 to
 * F10, a computed scan code. Character 0 marks an extended key, known by its scan code alone.
 * Codes found nowhere give nullopt.
 */
#include "host/dom_keymap.h"

#include <cstdint>
#include <string>

namespace host {
namespace {

// Both strings must have the same length and order, since one index serves both and is added to
// first_scan: 'e' is at index 2 of the row starting at 16, so its scan code is 18.
struct Row {
    const char* plain;
    const char* shifted;
    uint8_t first_scan;
};

// The main block by scan code, US layout.
constexpr Row kRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 2},
    {"qwertyuiop[]", "QWERTYUIOP{}", 16},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 43},
};

struct Named {
    std::string_view code;
    char plain;  // the character this position gives without shift
};

// Positions named by what they show, mapped to their plain character in the rows above.
constexpr Named kPunctuation[] = {
    {"Minus", '-'},          {"Equal", '='},  {"BracketLeft", '['}, {"BracketRight", ']'},
    {"Semicolon", ';'},      {"Quote", '\''}, {"Backquote", '`'},   {"Backslash", '\\'},
    {"IntlBackslash", '\\'}, {"Comma", ','},  {"Period", '.'},      {"Slash", '/'},
};

struct Special {
    std::string_view code;
    uint8_t character;
    uint8_t scan;
};

// Looked up without regard to ctrl or shift, except for Tab. The numpad digits other than 5 act as
// the navigation keys.
constexpr Special kSpecial[] = {
    {"Space", ' ', 57},
    {"Enter", 13, 28},
    {"NumpadEnter", 13, 28},
    {"Escape", 27, 1},
    {"Backspace", 8, 14},
    {"Tab", 9, 15},
    {"ArrowUp", 0, 72},
    {"ArrowDown", 0, 80},
    {"ArrowLeft", 0, 75},
    {"ArrowRight", 0, 77},
    {"Numpad8", 0, 72},
    {"Numpad2", 0, 80},
    {"Numpad4", 0, 75},
    {"Numpad6", 0, 77},
    {"Home", 0, 71},
    {"Numpad7", 0, 71},
    {"PageUp", 0, 73},
    {"Numpad9", 0, 73},
    {"End", 0, 79},
    {"Numpad1", 0, 79},
    {"PageDown", 0, 81},
    {"Numpad3", 0, 81},
    {"Insert", 0, 82},
    {"Numpad0", 0, 82},
    {"Delete", 0, 83},
    {"NumpadDecimal", 0, 83},
    {"Numpad5", '5', 76},
    {"NumpadMultiply", '*', 55},
    {"NumpadSubtract", '-', 74},
    {"NumpadAdd", '+', 78},
    {"NumpadDivide", '/', 53},
};

// Ctrl matters only for letters and wins over shift there: ctrl with 'c' gives character 3 and
// scan code 43 + 3 = 46. With other characters ctrl is ignored.
std::optional<Keystroke> from_row(char plain, bool shift, bool ctrl) {
    for (const Row& row : kRows) {
        const std::string_view keys = row.plain;
        size_t i = keys.find(plain);
        if (i == std::string_view::npos) continue;
        uint8_t scan = static_cast<uint8_t>(row.first_scan + i);
        if (ctrl && plain >= 'a' && plain <= 'z')
            return Keystroke{static_cast<uint8_t>(plain - 'a' + 1), scan};
        char c = shift ? row.shifted[i] : row.plain[i];
        return Keystroke{static_cast<uint8_t>(c), scan};
    }
    return std::nullopt;
}

}  // namespace

std::optional<Keystroke> dom_key(std::string_view code, bool shift, bool ctrl) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return from_row(static_cast<char>(code[3] - 'A' + 'a'), shift, ctrl);
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return from_row(code[5], shift, ctrl);
    for (const Named& n : kPunctuation)
        if (n.code == code) return from_row(n.plain, shift, ctrl);
    // Must come before the table, whose Tab entry would answer with character 9.
    if (code == "Tab" && shift) return Keystroke{0, 15};
    for (const Special& s : kSpecial)
        if (s.code == code) return Keystroke{s.character, s.scan};
    // F1..F10 are extended keys 59..68; F11 and F12 are not read by the BIOS call the game uses.
    if (code.size() >= 2 && code[0] == 'F') {
        int n = 0;
        for (char c : code.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 10) return Keystroke{0, static_cast<uint8_t>(58 + n)};
    }
    return std::nullopt;
}

}  // namespace host
