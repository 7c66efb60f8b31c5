// Browser keys (KeyboardEvent.code, which names the key's position) as a PC keyboard gives
// them to the BIOS: character and scan code. Used by the web host.
#pragma once
#include <optional>
#include <string_view>

#include "host/shared/typematic.h"

namespace host {

// nullopt for keys that a PC keyboard's BIOS read does not deliver (F11, F12, modifiers...).
std::optional<Keystroke> dom_key(std::string_view code, bool shift, bool ctrl);

}  // namespace host
