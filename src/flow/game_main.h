// The game's entry point: all a host's main needs of the game to run it.
#pragma once

namespace game {

// Runs the whole program. Called by the host's main; ends by returning (normal end) or by
// pc::exit_process.
void main();

}  // namespace game
