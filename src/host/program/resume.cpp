/*
 * Finds, reads and writes the journal of a window game. An open file_ is the sign that a journal
 * is being kept: start and each later rewrite open it, follow appends to it, and a failure in any
 * of them leaves it null, after which follow does nothing. start has to come first, because it
 * alone sets path_.
 */
#include "host/program/resume.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/files/system.h"
#include "host/files/whole_file.h"
#include "host/shared/plain_text.h"

namespace host {

namespace {

std::string cannot_keep(const std::string& path) {
    return "cannot keep the game for resuming in " + host::quoted(path) + ": " +
           std::strerror(errno);
}

}  // namespace

std::string resume_path(const Options& options) {
    // Only the last extension is replaced; a name without one, such as conf, becomes conf.resume.
    if (!options.resume || !options.replay.empty() || options.settings_file.empty()) return "";
    return std::filesystem::path(options.settings_file).replace_extension(".resume").string();
}

KeptGame load_kept_game(const std::string& path, Recording& out, std::string& error) {
    std::string text, why;
    switch (read_whole_file(path, kMaxRecordingBytes, text, why)) {
        case WholeFile::ok:
            return read_kept_game(text, path, out, error);
        // No journal is the ordinary case, so error is left alone; the failures below set it and
        // end as damaged.
        case WholeFile::missing:
            return KeptGame::none;
        case WholeFile::not_a_file:  // a FIFO would have held the start up for good
            error = host::quoted(path) + " is not a regular file";
            break;
        case WholeFile::failed:
            error = "cannot read " + host::quoted(path) + ": " + why;
            break;
        case WholeFile::too_large:
            error = kept_game_too_large(path);
            break;
    }
    return KeptGame::damaged;
}

ResumeJournal::~ResumeJournal() {
    if (file_) std::fclose(file_);
}

bool ResumeJournal::start(const std::string& path, const Recording& game, std::string& error) {
    path_ = path;
    std::error_code ec;
    // A failure here is not reported on its own: the temporary file then cannot be opened, and
    // rewrite gives the message.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return rewrite(game, error);
}

bool ResumeJournal::rewrite(const Recording& game, std::string& error) {
    // Closed before the file is replaced, or later appends could go to the old one.
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::string text;
    if (!text_.whole(game, text, error)) return false;
    std::filesystem::path p(path_);
    // In the same directory, so that putting it in place needs no copy across file systems:
    // korvane.resume is written as .korvane.resume.new.
    std::string temp = (p.parent_path() / ("." + p.filename().string() + ".new")).string();
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok || !replace_file(temp, path_)) {
        // The message reads errno, so it is built before remove can change it.
        error = cannot_keep(path_);
        std::remove(temp.c_str());
        return false;
    }
    file_ = std::fopen(path_.c_str(), "ab");
    if (!file_) {
        error = cannot_keep(path_);
        return false;
    }
    return true;
}

void ResumeJournal::follow(const Recording& game) {
    if (!file_) return;
    std::string tail = text_.added(game);
    if (tail.empty()) return;  // a resumed game catching up
    // Flushed after each addition, so that a killed process leaves nothing in the stdio buffer.
    if (std::fwrite(tail.data(), 1, tail.size(), file_) != tail.size() || std::fflush(file_) != 0) {
        give_up(cannot_keep(path_));
        return;
    }
    std::string error;
    if (text_.due_whole() && !rewrite(game, error)) give_up(error);
}

void ResumeJournal::give_up(const std::string& why) {
    std::fprintf(stderr, "korvane: %s\n", why.c_str());
    finish();
}

void ResumeJournal::finish() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    // Also reached through give_up, so a journal that stopped partway is not offered later; a
    // second call finds no file and does no harm.
    if (!path_.empty()) std::remove(path_.c_str());
}

}  // namespace host
