// Full screen for the window, also where no window manager would do it: with one, SDL's desktop
// full screen; without one (a bare X server, a kiosk), the window itself moved and sized over the
// display. Either way the window's size and position come back on the way out. Owned by the
// window host.
#pragma once
#include <SDL.h>

namespace host {

class SdlFullScreen {
  public:
    // Toggles window between its windowed place and full screen.
    void toggle(SDL_Window* window);
    bool on(SDL_Window* window) const;

  private:
    bool covering_ = false;              // full screen done by covering the display ourselves
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;  // the windowed place
};

// True when something manages the window's display (an X window manager, a Wayland
// compositor, any other system's desktop).
bool window_manager_present(SDL_Window* window);

}  // namespace host
