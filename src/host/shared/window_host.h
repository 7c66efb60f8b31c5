// The window host as main sees it: the SDL window (host/sdl), or in a build without SDL the null
// window host (host/null), which opens none; CMake builds one of the two.
#pragma once
#include <memory>
#include <string>

#include "host/shared/options.h"
#include "platform/host.h"

namespace host {

enum class ResumeAnswer { resume, new_game, quit };

// What main asks of the window besides the game's calls: taking up a game kept for resuming.
class WindowHost : public pc::Host {
  public:
    // Asks the player, before the game runs, whether to resume the game that was cut short
    // (quit: the window was closed instead).
    virtual ResumeAnswer ask_resume() = 0;
    // While on, the game runs as fast as it can with the picture held and the player's keys
    // and the sound kept out (a resumed game replaying up to where it stopped); turned off,
    // the window takes the game up from there, paused.
    virtual void catch_up(bool on) = 0;
};

// Opens the window (and the sound, unless muted). Null with a message when no window can be
// opened. Called by main.
std::unique_ptr<WindowHost> make_window_host(const Options& options, std::string& error);

}  // namespace host
