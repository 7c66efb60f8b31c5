// What the page hands the game beside its keys (web/korvane-keep.js holds it): a recording the
// player dropped on the page or opened with its button, to be played as a replay, and the game
// the page keeps for resuming in the browser's storage, as its journal (host/shared/kept_game.h)
// grows, read back when the page opens again after its tab was killed.
// Built only by Emscripten; used by web_main.cpp.
#pragma once
#include <string>

#include "host/shared/kept_game.h"
#include "host/shared/recording.h"

namespace host {

// Tells the page how large a recording may be, so that a larger file is never read.
void tell_page_the_limits();

// A recording the player gave the page waits to be played.
bool page_recording_waiting();
// Takes it: false, with the message a replay of the file would give, when it is not a recording
// the game can play.
bool take_page_recording(Recording& out, std::string& error);

// The game kept from the page's last visit.
KeptGame load_page_kept_game(Recording& out, std::string& error);
// Asks the player whether to resume it; true to resume.
bool ask_page_resume();
// Shows a message that does not stop the page (a recording refused, a kept game damaged).
void page_notice(const std::string& text);

// Keeps the running game in the browser's storage: the page writes it out now and then, and
// when the page is hidden or closed.
class PageJournal {
  public:
    // Keeps the game from here, as far as it is (a resumed game, or only its seed, adapter and
    // machine), in place of what was kept.
    void start(const Recording& game);
    // What the game gained since (called after every call of the game).
    void follow(const Recording& game);
    // The game ended, or the player left it: there is nothing to resume.
    void finish();

  private:
    JournalText text_;
    bool started_ = false;
    bool keeping_ = false;
};

}  // namespace host
