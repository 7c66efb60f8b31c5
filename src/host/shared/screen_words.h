// What the game asks, in words, for a player who cannot see the picture: the title, the speed
// question, a phase screen, the victory picture and the play-again question with the final
// score. Read from the game's state each time the game waits for a key; the page puts the
// words in a live region for screen readers.
#pragma once
#include <string>

#include "state/game_state.h"

namespace host {

class ScreenWords {
  public:
    // The words for the screen the game waits on now; empty when they are those said last.
    std::string at_key_wait(const game::GameState& g);

  private:
    enum class Screen { none, title, speed, phase, victory, play_again };
    Screen last_ = Screen::none;
    std::string said_;
};

}  // namespace host
