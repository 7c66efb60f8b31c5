// The window host as main sees it: the SDL window (host/sdl), or in a build without SDL the null
// window host (host/null), which opens none; CMake builds one of the two.
#pragma once
#include <memory>
#include <string>

#include "host/shared/options.h"
#include "platform/host.h"

namespace host {

// Opens the window (and the sound, unless muted). Null with a message when no window can be
// opened. Called by main.
std::unique_ptr<pc::Host> make_window_host(const Options& options, std::string& error);

}  // namespace host
