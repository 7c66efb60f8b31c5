// The per-frame trace: one JSON object of the game's state on one line. Written at the end of
// every game frame (--trace) by the tracing host, whichever host runs the game.
#pragma once
#include <cstdint>
#include <string>

namespace game {

// The trace line of game frame `frame` from g, without a line end.
std::string trace_line(int64_t frame);

}  // namespace game
