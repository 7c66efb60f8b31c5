// The per-frame trace: one JSON object of the game's state on one line. Written at the end of
// every game frame (--trace) by the headless host, the tracing host (window) and the web host.
#pragma once
#include <cstdint>
#include <string>

namespace host {

// The trace line of game frame `frame` from game::g, without a line end.
std::string trace_line(int64_t frame);

}  // namespace host
