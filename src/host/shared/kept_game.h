// The game kept for resuming, as text: a journal that the running game's recording is added to
// as the game goes (each key, and after every call of the game a mark of how far it got), so
// that after the game was killed the next start can take it up where it stopped, by replaying
// it. Only ever appended to, and read only as far as its last whole mark, so a journal cut
// anywhere still holds a game; written whole again when it has grown by much, and bounded as a
// recording is. The window keeps it in a file (host/program/resume.h), the page in the
// browser's storage.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/shared/recording.h"

namespace host {

enum class KeptGame {
    none,     // no journal, or a game that never had a key (still at its title)
    found,    // out holds the game, as far as it got
    damaged,  // not a journal, or too large: error says so
};

// Reads a journal's text (never larger than a recording may be) as far as its last whole mark;
// name is for the messages.
KeptGame read_kept_game(std::string_view text, std::string_view name, Recording& out,
                        std::string& error);
// The message for a journal larger than a recording may be.
std::string kept_game_too_large(std::string_view name);

// What a journal of the running game is written as: whole at the start and now and then, and
// added to after every call of the game.
class JournalText {
  public:
    // The journal is written whole again once this much was added to it since: its marks, one a
    // call, would otherwise outgrow the game they mark.
    static constexpr size_t kRewriteBytes = 256u << 10;

    // The whole journal of the game as far as it is (a resumed game, or only its seed, adapter
    // and machine): what a journal starts with, and what it is written as again. False, with the
    // message, when the game is too long to keep for resuming.
    bool whole(const Recording& game, std::string& text, std::string& error);
    // What the journal gains after a call of the game: its new keys and a mark. Empty when the
    // game has not gone past what the journal holds (a resumed game catching up).
    std::string added(const Recording& game);
    // Enough was added since the journal was last written whole that it should be again.
    bool due_whole() const { return appended_ > kRewriteBytes; }

  private:
    size_t keys_written_ = 0;
    int64_t calls_written_ = 0;
    size_t appended_ = 0;  // bytes since the journal was last written whole
};

}  // namespace host
