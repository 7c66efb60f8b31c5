// The window's game kept for resuming: its journal (host/shared/kept_game.h) in a file beside
// the settings file, so that after a window was killed or the machine went down the next start
// can take the game up where it stopped. Appended to as the game goes, rewritten whole (beside
// itself, then put in place) now and then; a run that ends normally removes it. Made by main for
// window games.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/shared/kept_game.h"
#include "host/shared/options.h"
#include "host/shared/recording.h"

namespace host {

// The journal of a run with these options: the settings file's name with .resume
// (korvane.resume beside korvane.conf); empty when none is kept (no settings file, --no-resume
// or resume = false, a replay).
std::string resume_path(const Options& options);

// Reads the journal at path, never more than a recording may be.
KeptGame load_kept_game(const std::string& path, Recording& out, std::string& error);

// Writes the journal of the running game.
class ResumeJournal {
  public:
    ResumeJournal() = default;
    ~ResumeJournal();  // the file stays: only finish() says the game ended
    ResumeJournal(const ResumeJournal&) = delete;
    ResumeJournal& operator=(const ResumeJournal&) = delete;

    // Starts the journal at path with the game as far as it is (a resumed game, or only its
    // seed, adapter and machine), in place of what was there. False with a message.
    bool start(const std::string& path, const Recording& game, std::string& error);
    // Adds what the game has gained since (called after every call of the game). A journal
    // that can no longer be written, or would outgrow a recording, is given up with a message.
    void follow(const Recording& game);
    // The game ended as games end: there is nothing to resume.
    void finish();

    bool keeping() const { return file_ != nullptr; }

  private:
    bool rewrite(const Recording& game, std::string& error);
    void give_up(const std::string& why);

    std::string path_;
    std::FILE* file_ = nullptr;
    JournalText text_;
};

}  // namespace host
