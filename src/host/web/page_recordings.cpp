#include "host/web/page_recordings.h"

#include <emscripten.h>

#include <cstdio>

// The game's side of the page (web/korvane-game.js) answers these, from what the page gave it
// or by asking the page (web/korvane-keep.js).
EM_JS(void, korvane_js_limits, (double recording_bytes), { korvane.host.limits(recording_bytes); });
EM_JS(int, korvane_js_recording_waiting, (), { return korvane.host.recordingWaiting() ? 1 : 0; });
// Its size in bytes, -1 when it is larger than a recording may be (and was not read).
EM_JS(double, korvane_js_recording_size, (), { return korvane.host.recordingSize(); });
EM_JS(void, korvane_js_recording_name, (char* out, int size),
      { stringToUTF8(korvane.host.recordingName(), out, size); });
EM_JS(void, korvane_js_recording_take, (char* out), { korvane.host.recordingTake(out); });
// The kept game's length in UTF-8 bytes; -1 when nothing is kept, -2 when it is larger than
// size (it is not copied then).
EM_JS(double, korvane_js_kept_text, (char* out, int size), {
    const text = korvane.host.keptText();
    if (text == null) return -1;
    const length = lengthBytesUTF8(text);
    if (length >= size) return -2;
    stringToUTF8(text, out, size);
    return length;
});
EM_ASYNC_JS(int, korvane_js_ask_resume, (), { return await korvane.host.askResume(); });
EM_JS(void, korvane_js_notice, (const char* text), { korvane.host.notice(UTF8ToString(text)); });
EM_JS(void, korvane_js_keep, (const char* text, int whole),
      { korvane.host.keep(UTF8ToString(text), whole ? true : false); });
EM_JS(void, korvane_js_keep_end, (), { korvane.host.keepEnd(); });

namespace host {

namespace {

constexpr int kLongestName = 256;             // of a file, in a message (which shortens it further)
constexpr char kKeptName[] = "korvane.kept";  // where the page keeps it

}  // namespace

void tell_page_the_limits() {
    korvane_js_limits(static_cast<double>(kMaxRecordingBytes));
}

bool page_recording_waiting() {
    return korvane_js_recording_waiting() != 0;
}

bool take_page_recording(Recording& out, std::string& error) {
    char name[kLongestName];
    korvane_js_recording_name(name, sizeof name);
    double size = korvane_js_recording_size();
    if (size < 0 || size > static_cast<double>(kMaxRecordingBytes)) {
        korvane_js_recording_take(nullptr);  // let go of it unread
        error = recording_too_large(name);
        return false;
    }
    std::string text(static_cast<size_t>(size), '\0');
    korvane_js_recording_take(text.data());
    return parse_recording(text, name, out, error);
}

KeptGame load_page_kept_game(Recording& out, std::string& error) {
    std::string text(kMaxRecordingBytes + 1, '\0');
    double length = korvane_js_kept_text(text.data(), static_cast<int>(text.size()));
    if (length == -1) return KeptGame::none;
    if (length < 0) {
        error = kept_game_too_large(kKeptName);
        return KeptGame::damaged;
    }
    text.resize(static_cast<size_t>(length));
    return read_kept_game(text, kKeptName, out, error);
}

bool ask_page_resume() {
    return korvane_js_ask_resume() != 0;
}

void page_notice(const std::string& text) {
    korvane_js_notice(text.c_str());
}

void PageJournal::start(const Recording& game) {
    started_ = true;
    std::string text, error;
    keeping_ = text_.whole(game, text, error);
    if (keeping_) {
        korvane_js_keep(text.c_str(), 1);
    } else {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        korvane_js_keep_end();
    }
}

void PageJournal::follow(const Recording& game) {
    if (!keeping_) return;
    std::string tail = text_.added(game);
    if (!tail.empty()) korvane_js_keep(tail.c_str(), 0);
    if (text_.due_whole()) start(game);
}

void PageJournal::finish() {
    if (!started_) return;  // what an earlier visit kept stays
    keeping_ = false;
    korvane_js_keep_end();
}

}  // namespace host
