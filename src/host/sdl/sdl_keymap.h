// SDL keys and game-controller buttons as a PC keyboard gives them to the BIOS: character and
// scan code, by the key's position (its SDL scancode), US layout. Used by the window host.
#pragma once
#include <SDL.h>

#include <optional>

#include "host/shared/typematic.h"

namespace host {

// nullopt for keys that the BIOS read the game uses does not deliver (modifiers, F11, F12...).
// mod is SDL's modifier state (shift, ctrl, alt, caps lock).
std::optional<Keystroke> sdl_key(SDL_Scancode code, uint16_t mod);

// The controller as a keyboard: d-pad -> arrows, A -> space, Back -> Esc, Start -> Enter.
std::optional<Keystroke> controller_key(SDL_GameControllerButton button);

}  // namespace host
