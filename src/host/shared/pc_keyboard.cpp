/*
 * Maps scan codes to characters and back from one set of rows. bios_keystroke() tries the rows
 * first, then Tab, Ctrl+Enter, the fixed keys and F1 to F10. scan_of_character() searches the same
 * rows the other way, so a scripted character gets the scan code its key would give.
 */
#include "host/shared/pc_keyboard.h"

#include <string_view>

namespace host {
namespace {

// Both strings must be equally long, since one index reads them: the key first_scan + i gives
// plain[i] or shifted[i].
struct Row {
    std::string_view plain;
    std::string_view shifted;
    uint8_t first_scan;
};

// The main block by scan code.
constexpr Row kRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 2},
    {"qwertyuiop[]", "QWERTYUIOP{}", 16},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 43},
};

struct Fixed {
    uint8_t scan;
    uint8_t character;
};

// Keys whose character does not depend on shift. Character 0 marks an extended key.
constexpr Fixed kFixed[] = {
    {1, 27}, {14, 8}, {28, 13}, {57, ' '}, {55, '*'}, {74, '-'}, {78, '+'}, {76, '5'}, {71, 0},
    {72, 0}, {73, 0}, {75, 0},  {77, 0},   {79, 0},   {80, 0},   {81, 0},   {82, 0},   {83, 0},
};

bool is_letter(char c) {
    return c >= 'a' && c <= 'z';
}

}  // namespace

std::optional<Keystroke> bios_keystroke(uint8_t scan, Modifiers mods) {
    for (const Row& row : kRows) {
        if (scan < row.first_scan || scan >= row.first_scan + row.plain.size()) continue;
        char plain = row.plain[scan - row.first_scan];
        char shifted = row.shifted[scan - row.first_scan];
        bool digit_row = scan <= 13;
        // Alt is tested before ctrl and so wins when both are held. Alt+1 has scan code 2 and
        // gives 120; a letter keeps its own scan code, with character 0.
        if (mods.alt && (is_letter(plain) || digit_row))  // Alt+letter, Alt+digit row
            return Keystroke{0, static_cast<uint8_t>(digit_row ? scan + 118 : scan)};
        if (mods.ctrl && is_letter(plain))
            return Keystroke{static_cast<uint8_t>(plain - 'a' + 1), scan};
        // Caps Lock reverses shift for letters only: with both on, the A key gives "a", but the 1
        // key still gives "!".
        bool upper = is_letter(plain) ? mods.shift != mods.caps : mods.shift;
        return Keystroke{static_cast<uint8_t>(upper ? shifted : plain), scan};
    }
    if (scan == 15) return mods.shift ? Keystroke{0, 15} : Keystroke{9, 15};  // Tab
    // Must come before the search of kFixed, whose entry for 28 would answer 13.
    if (scan == 28 && mods.ctrl) return Keystroke{10, 28};                    // Ctrl+Enter
    for (const Fixed& k : kFixed)
        if (k.scan == scan) return Keystroke{k.character, scan};
    // F1..F10: extended keys 59..68, with shift 84..93, ctrl 94..103, alt 104..113.
    if (scan >= 59 && scan <= 68) {
        // Alt outranks ctrl, and ctrl outranks shift. F3 has scan code 61, so with shift it gives
        // 84 + 61 - 59 = 86.
        int base = mods.alt ? 104 : mods.ctrl ? 94 : mods.shift ? 84 : 59;
        return Keystroke{0, static_cast<uint8_t>(base + scan - 59)};
    }
    return std::nullopt;
}

uint8_t scan_of_character(uint8_t c) {
    switch (c) {
        case ' ':
            return 57;
        case 13:
            return 28;
        case 27:
            return 1;
        case 8:
            return 14;
        case 9:
            return 15;
    }
    for (const Row& row : kRows) {
        size_t i = row.plain.find(static_cast<char>(c));
        if (c && i != std::string_view::npos) return static_cast<uint8_t>(row.first_scan + i);
        i = row.shifted.find(static_cast<char>(c));
        if (c && i != std::string_view::npos) return static_cast<uint8_t>(row.first_scan + i);
    }
    return 0;
}

}  // namespace host
