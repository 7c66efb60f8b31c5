/*
 * Turns the running game's recording into a journal that grows by additions, and back again.
 * JournalText remembers how many keys and calls its text already holds, so whole() must come
 * before added(), which writes only the difference. read_kept_game() then folds the many end marks
 * this leaves into the one that parse_recording() accepts.
 */
#include "host/shared/kept_game.h"

#include "host/shared/plain_text.h"

namespace host {

std::string kept_game_too_large(std::string_view name) {
    return quoted(name) + " is larger than a game kept for resuming may be";
}

KeptGame read_kept_game(std::string_view text, std::string_view name, Recording& out,
                        std::string& error) {
    if (text.size() > kMaxRecordingBytes) {
        error = kept_game_too_large(name);
        return KeptGame::damaged;
    }
    // The recording as far as its last whole mark, without the marks before it; what follows
    // that mark (a line cut short by the end of the process) came after it.
    std::string game, last_mark;
    size_t upto = 0;
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string_view::npos; at = nl + 1) {
        std::string_view line = text.substr(at, nl + 1 - at);
        if (line.substr(0, 4) == "end ") {
            last_mark = line;
            upto = game.size();
        } else {
            game += line;
        }
    }
    if (last_mark.empty()) {
        error = quoted(name) + " is not a korvane game kept for resuming";
        return KeptGame::damaged;
    }
    // Keys read after the last mark lie beyond upto and are dropped here: after the opening lines,
    // a key of call 5, "end 6" and a key of call 7 give a game of one key and 6 calls.
    game.resize(upto);
    game += last_mark;
    if (!parse_recording(game, name, out, error)) return KeptGame::damaged;
    return out.keys.empty() ? KeptGame::none : KeptGame::found;
}

bool JournalText::whole(const Recording& game, std::string& text, std::string& error) {
    text = recording_text(game);
    // Room is kept for what is added before due_whole() turns true, and for a longest line more,
    // since read_kept_game() refuses a text over the limit.
    if (text.size() + kRewriteBytes + kMaxRecordingLine > kMaxRecordingBytes) {
        error = "the game is too long to keep for resuming; it will not be offered";
        return false;
    }
    keys_written_ = game.keys.size();
    calls_written_ = game.calls;
    appended_ = 0;
    return true;
}

std::string JournalText::added(const Recording& game) {
    if (game.calls <= calls_written_) return "";
    std::string tail = recording_tail(game, keys_written_);
    keys_written_ = game.keys.size();
    calls_written_ = game.calls;
    appended_ += tail.size();
    return tail;
}

}  // namespace host
