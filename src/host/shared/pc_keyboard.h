// The PC keyboard (US layout) as its BIOS delivers keys to the game: character and scan code
// for a key by its scan code and the modifiers held. The hosts map their own key positions to
// scan codes (sdl_keymap, dom_keymap) and the key script maps characters; this is the one table
// of what each key then gives.
#pragma once
#include <cstdint>
#include <optional>

#include "host/shared/typematic.h"

namespace host {

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool caps = false;
};

// What the BIOS keyboard read puts in the buffer for the key with this scan code; nullopt for
// keys it does not deliver. The keypad's digits count as its arrows and other grey keys,
// whatever Num Lock says, as players of this game expect.
std::optional<Keystroke> bios_keystroke(uint8_t scan, Modifiers mods);

// The scan code of the key that types character c, with or without shift (Enter, Esc, Tab and
// Backspace included); 0 when no key of the main block types it.
uint8_t scan_of_character(uint8_t c);

}  // namespace host
