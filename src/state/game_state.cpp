/*
 * Holds the one game state, g, and resets it whole, depot_under included.
 */
#include "state/game_state.h"

#include <type_traits>

namespace game {

static_assert(std::is_trivially_copyable_v<GameState>, "a snapshot of the game is a copy");

GameState g;

void reset_game_state() {
    g = GameState{};
}

}  // namespace game
