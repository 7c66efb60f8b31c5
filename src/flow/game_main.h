// The game's entry point: all a host's main needs of the game to run it.
#pragma once

namespace game {

// Runs the whole program. Called by the host's main; ends by returning (normal end) or by
// pc::exit_process.
void main();

// The pictures the game shows, looked for where the platform looks for its files: the title
// at the start, the victory picture after the last phase.
constexpr const char* kTitlePicture = "korvane.ttl";
constexpr const char* kVictoryPicture = "korvane.win";

}  // namespace game
