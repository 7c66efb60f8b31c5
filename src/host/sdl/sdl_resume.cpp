// The window host's side of resuming a game cut short: the question before the game runs, on
// a text screen of the window's own (the emulated PC is not touched), and the catching up of
// the resumed game, fast and unseen, up to where it stopped.
#include <algorithm>
#include <array>
#include <string>

#include "host/sdl/sdl_present.h"
#include "host/sdl/sdl_window_host.h"

namespace host {

namespace {

constexpr uint8_t kPlain = 0x07, kBright = 0x0F;  // grey and white on black

struct Line {
    int row;
    const char* text;
};
constexpr Line kQuestion[] = {
    {9, "Korvane was stopped in the middle of a game:"},
    {10, "the window was ended by force, or the machine went down."},
    {13, "Resume it where it stopped?  Y = yes   N = no, a new game"},
    {16, "It comes back paused: Pause plays on."},
};

}  // namespace

void SdlWindowHost::show_question() {
    std::array<uint16_t, pc::kTextCols * pc::kTextRows> cells;
    cells.fill(static_cast<uint16_t>(kPlain << 8 | ' '));
    for (const Line& line : kQuestion) {
        std::string text = line.text;
        int col = (pc::kTextCols - static_cast<int>(text.size())) / 2;
        for (size_t i = 0; i < text.size(); ++i) {
            // The answers' keys stand out.
            bool key =
                (text[i] == 'Y' || text[i] == 'N') && i + 2 < text.size() && text[i + 2] == '=';
            cells[static_cast<size_t>(line.row * pc::kTextCols + col) + i] = static_cast<uint16_t>(
                (key ? kBright : kPlain) << 8 | static_cast<unsigned char>(text[i]));
        }
    }
    Frame question;
    text_frame(question, cells);
    presenter_->draw(question, true, true);
    presenter_->show();
    must_present_ = true;  // the game's own picture replaces the question
}

ResumeAnswer SdlWindowHost::ask_resume() {
    show_question();
    // The answer is read here, not from the game's keyboard: no key of it reaches the game.
    for (;;) {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 250)) continue;
        switch (e.type) {
            case SDL_QUIT:
                return ResumeAnswer::quit;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) return ResumeAnswer::quit;
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    note_window_size();
                    show_question();
                }
                break;
            case SDL_KEYDOWN: {
                SDL_Scancode code = e.key.keysym.scancode;
                if (e.key.repeat) break;
                bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
                if (code == SDL_SCANCODE_F11 || (enter && (e.key.keysym.mod & KMOD_ALT)))
                    toggle_fullscreen();
                else if (code == SDL_SCANCODE_Y || enter)
                    return ResumeAnswer::resume;
                else if (code == SDL_SCANCODE_N || code == SDL_SCANCODE_ESCAPE)
                    return ResumeAnswer::new_game;
                break;
            }
            default:
                break;
        }
    }
}

void SdlWindowHost::catch_up(bool on) {
    if (on == catching_up_) return;
    catching_up_ = on;
    if (on) {
        typematic_.release_all();
        update_title();
        return;
    }
    // The machine is due now on the pace, held there until the player plays on.
    int64_t wall = clock_->wall_us();
    pace_.start(pc::clock_us(), wall);
    key_pause_ = true;
    pause_began_us_ = wall;
    must_present_ = true;
    if (held_divisor_) speaker(pc::clock_us(), 0, held_divisor_);
    update_title();
}

}  // namespace host
