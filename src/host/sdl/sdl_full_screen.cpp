/*
 * Switches the window in and out of full screen by one of two ways, chosen on entry with the help
 * of window_manager_present. covering_ records the way without a window manager, so that leaving
 * undoes the same one, and the windowed place saved on entry is put back last.
 */
#include "host/sdl/sdl_full_screen.h"

#include <SDL_syswm.h>

namespace host {

bool window_manager_present(SDL_Window* window) {
#if defined(KORVANE_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL wants the version filled in before it will give out the info.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    // A running window manager names its check window on the root window.
    Display* display = info.info.x11.display;
    // With True the atom is only looked up, not made: None means nobody on this server has named
    // it.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                    XA_WINDOW, &type, &format, &items, &left, &data) == Success &&
                 type == XA_WINDOW && items == 1;
    if (data) XFree(data);
    return found;
#else
    (void)window;
    return true;
#endif
}

bool SdlFullScreen::on(SDL_Window* window) const {
    // SDL's flags do not show the covering way, so covering_ is asked first.
    return covering_ ||
           (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP));
}

void SdlFullScreen::toggle(SDL_Window* window) {
    if (!on(window)) {
        SDL_GetWindowPosition(window, &x_, &y_);
        SDL_GetWindowSize(window, &w_, &h_);
        SDL_Rect bounds;
        int display = SDL_GetWindowDisplayIndex(window);
        // Unknown display bounds also lead to SDL's own full screen, as there is no size to cover.
        if (window_manager_present(window) ||
            SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) {
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        // Nobody would act on a full-screen request: the window covers the display itself.
        covering_ = true;  // first: the size it takes is no windowed size to keep
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
        return;
    }
    if (covering_) {
        SDL_SetWindowBordered(window, SDL_TRUE);
        covering_ = false;
    } else {
        SDL_SetWindowFullscreen(window, 0);
    }
    SDL_SetWindowSize(window, w_, h_);
    SDL_SetWindowPosition(window, x_, y_);
}

}  // namespace host
