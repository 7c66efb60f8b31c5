/*
 * Turns a physical key or a controller button into the character and scan code pair a PC BIOS
 * would report. A key with its modifier state is looked up first in the table of shifted
 * characters, then among special cases, then in the table of fixed keys, and last in the function
 * key range; the first match decides. A key found nowhere gives an empty result. Controller
 * buttons take a separate path without modifiers but produce the same pairs as the matching keys.
 * No state is kept between calls.
 */
#include "host/sdl_keymap.h"

#include <cstdint>

namespace host {
namespace {

// One key of the main block: its position, the PC scan code, its character without and with
// shift.
struct Printable {
    SDL_Scancode code;
    uint8_t scan;
    char plain;
    char shifted;
};

// Matched by position on a US layout, so the character does not follow the player's own layout.
// The scan numbers also carry meaning in sdl_key: 2 to 13 mark the digit row for Alt.
constexpr Printable kPrintable[] = {
    {SDL_SCANCODE_1, 2, '1', '!'},
    {SDL_SCANCODE_2, 3, '2', '@'},
    {SDL_SCANCODE_3, 4, '3', '#'},
    {SDL_SCANCODE_4, 5, '4', '$'},
    {SDL_SCANCODE_5, 6, '5', '%'},
    {SDL_SCANCODE_6, 7, '6', '^'},
    {SDL_SCANCODE_7, 8, '7', '&'},
    {SDL_SCANCODE_8, 9, '8', '*'},
    {SDL_SCANCODE_9, 10, '9', '('},
    {SDL_SCANCODE_0, 11, '0', ')'},
    {SDL_SCANCODE_MINUS, 12, '-', '_'},
    {SDL_SCANCODE_EQUALS, 13, '=', '+'},
    {SDL_SCANCODE_Q, 16, 'q', 'Q'},
    {SDL_SCANCODE_W, 17, 'w', 'W'},
    {SDL_SCANCODE_E, 18, 'e', 'E'},
    {SDL_SCANCODE_R, 19, 'r', 'R'},
    {SDL_SCANCODE_T, 20, 't', 'T'},
    {SDL_SCANCODE_Y, 21, 'y', 'Y'},
    {SDL_SCANCODE_U, 22, 'u', 'U'},
    {SDL_SCANCODE_I, 23, 'i', 'I'},
    {SDL_SCANCODE_O, 24, 'o', 'O'},
    {SDL_SCANCODE_P, 25, 'p', 'P'},
    {SDL_SCANCODE_LEFTBRACKET, 26, '[', '{'},
    {SDL_SCANCODE_RIGHTBRACKET, 27, ']', '}'},
    {SDL_SCANCODE_A, 30, 'a', 'A'},
    {SDL_SCANCODE_S, 31, 's', 'S'},
    {SDL_SCANCODE_D, 32, 'd', 'D'},
    {SDL_SCANCODE_F, 33, 'f', 'F'},
    {SDL_SCANCODE_G, 34, 'g', 'G'},
    {SDL_SCANCODE_H, 35, 'h', 'H'},
    {SDL_SCANCODE_J, 36, 'j', 'J'},
    {SDL_SCANCODE_K, 37, 'k', 'K'},
    {SDL_SCANCODE_L, 38, 'l', 'L'},
    {SDL_SCANCODE_SEMICOLON, 39, ';', ':'},
    {SDL_SCANCODE_APOSTROPHE, 40, '\'', '"'},
    {SDL_SCANCODE_GRAVE, 41, '`', '~'},
    {SDL_SCANCODE_BACKSLASH, 43, '\\', '|'},
    {SDL_SCANCODE_NONUSBACKSLASH, 43, '\\', '|'},
    {SDL_SCANCODE_Z, 44, 'z', 'Z'},
    {SDL_SCANCODE_X, 45, 'x', 'X'},
    {SDL_SCANCODE_C, 46, 'c', 'C'},
    {SDL_SCANCODE_V, 47, 'v', 'V'},
    {SDL_SCANCODE_B, 48, 'b', 'B'},
    {SDL_SCANCODE_N, 49, 'n', 'N'},
    {SDL_SCANCODE_M, 50, 'm', 'M'},
    {SDL_SCANCODE_COMMA, 51, ',', '<'},
    {SDL_SCANCODE_PERIOD, 52, '.', '>'},
    {SDL_SCANCODE_SLASH, 53, '/', '?'},
    {SDL_SCANCODE_SPACE, 57, ' ', ' '},
};

// Keys whose character and scan code do not depend on shift.
struct Fixed {
    SDL_Scancode code;
    uint8_t character;
    uint8_t scan;
};

// Keypad operators keep their own scan codes, so '-' here is 74 where the main block's is 12.
constexpr Fixed kFixed[] = {
    {SDL_SCANCODE_ESCAPE, 27, 1},
    {SDL_SCANCODE_BACKSPACE, 8, 14},
    {SDL_SCANCODE_RETURN, 13, 28},
    {SDL_SCANCODE_KP_ENTER, 13, 28},
    // Extended keys: character 0, then the scan code. The keypad's arrows steer too, whatever
    // Num Lock says, as players expect of this game.
    {SDL_SCANCODE_UP, 0, 72},
    {SDL_SCANCODE_KP_8, 0, 72},
    {SDL_SCANCODE_LEFT, 0, 75},
    {SDL_SCANCODE_KP_4, 0, 75},
    {SDL_SCANCODE_RIGHT, 0, 77},
    {SDL_SCANCODE_KP_6, 0, 77},
    {SDL_SCANCODE_DOWN, 0, 80},
    {SDL_SCANCODE_KP_2, 0, 80},
    {SDL_SCANCODE_HOME, 0, 71},
    {SDL_SCANCODE_KP_7, 0, 71},
    {SDL_SCANCODE_PAGEUP, 0, 73},
    {SDL_SCANCODE_KP_9, 0, 73},
    {SDL_SCANCODE_END, 0, 79},
    {SDL_SCANCODE_KP_1, 0, 79},
    {SDL_SCANCODE_PAGEDOWN, 0, 81},
    {SDL_SCANCODE_KP_3, 0, 81},
    {SDL_SCANCODE_INSERT, 0, 82},
    {SDL_SCANCODE_KP_0, 0, 82},
    {SDL_SCANCODE_DELETE, 0, 83},
    {SDL_SCANCODE_KP_PERIOD, 0, 83},
    {SDL_SCANCODE_KP_5, '5', 76},
    {SDL_SCANCODE_KP_MULTIPLY, '*', 55},
    {SDL_SCANCODE_KP_MINUS, '-', 74},
    {SDL_SCANCODE_KP_PLUS, '+', 78},
    {SDL_SCANCODE_KP_DIVIDE, '/', 53},
};

// Knows lower case alone, so it must be given the unshifted character.
bool is_letter(char c) {
    return c >= 'a' && c <= 'z';
}

}  // namespace

// Alt is tested before Ctrl, and Ctrl before Shift, so Ctrl+Alt+A counts as Alt+A.
std::optional<Keystroke> sdl_key(SDL_Scancode code, uint16_t mod) {
    bool shift = mod & KMOD_SHIFT;
    bool ctrl = mod & KMOD_CTRL;
    bool alt = mod & KMOD_ALT;
    bool caps = mod & KMOD_CAPS;
    for (const Printable& k : kPrintable) {
        if (k.code != code) continue;
        // Character 0 marks an extended key. Letters keep their scan code, while the digit row
        // moves up by 118: Alt+1 is 2 + 118 = 120 and Alt+= is 13 + 118 = 131.
        if (alt && (is_letter(k.plain) || k.scan <= 13))  // Alt+letter, Alt+digit row
            return Keystroke{0, static_cast<uint8_t>(k.scan <= 13 ? k.scan + 118 : k.scan)};
        // Ctrl+letter is the control code 1 to 26: Ctrl+C gives 'c' - 'a' + 1 = 3. Ctrl with a
        // digit or sign falls through to the plain character.
        if (ctrl && is_letter(k.plain))
            return Keystroke{static_cast<uint8_t>(k.plain - 'a' + 1), k.scan};
        // Caps Lock reverses Shift for letters, so both together give lower case; digits and signs
        // ignore it.
        bool upper = is_letter(k.plain) ? shift != caps : shift;
        return Keystroke{static_cast<uint8_t>(upper ? k.shifted : k.plain), k.scan};
    }
    if (code == SDL_SCANCODE_TAB) return shift ? Keystroke{0, 15} : Keystroke{9, 15};
    // Must come before the fixed table, which would answer 13 for Return whatever the modifiers.
    if (ctrl && code == SDL_SCANCODE_RETURN) return Keystroke{10, 28};
    for (const Fixed& k : kFixed)
        if (k.code == code) return Keystroke{k.character, k.scan};
    // F1..F10: extended keys 59..68, with shift 84..93, ctrl 94..103, alt 104..113. F11 and
    // F12 are not read by the BIOS call the game uses (and the window keeps them).
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F10) {
        // Relies on SDL numbering F1 to F10 in a row: Shift+F3 has n = 2 and gives 84 + 2 = 86.
        int n = code - SDL_SCANCODE_F1;
        int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
        return Keystroke{0, static_cast<uint8_t>(base + n)};
    }
    return std::nullopt;
}

// The pairs repeat those of the arrows, Space, Escape and Enter above, so a change to one of these
// must be made in both places.
std::optional<Keystroke> controller_key(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return Keystroke{0, 72};
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Keystroke{0, 75};
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Keystroke{0, 77};
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return Keystroke{0, 80};
        case SDL_CONTROLLER_BUTTON_A:
            return Keystroke{' ', 57};
        case SDL_CONTROLLER_BUTTON_BACK:
            return Keystroke{27, 1};
        case SDL_CONTROLLER_BUTTON_START:
            return Keystroke{13, 28};
        default:
            return std::nullopt;
    }
}

}  // namespace host
