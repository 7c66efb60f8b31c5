// The window host as main sees it: made only in builds with SDL (KORVANE_HAVE_SDL).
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
