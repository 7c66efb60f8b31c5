// The window host of a build without SDL: there is no window to open, so main runs headless.
#include "host/shared/window_host.h"

namespace host {

std::unique_ptr<WindowHost> make_window_host(const Options&, std::string& error) {
    error = "no window host in this build";
    return nullptr;
}

}  // namespace host
