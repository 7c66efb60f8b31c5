/*
 * Loading cuts a file's bytes into lines, feeds them one by one to a parser and takes the finished
 * recording from it after the last. Running stacks wrappers on the host: the replaying one sits
 * directly on it and the recording one on top, so the recorder also sees the calls of a replayed
 * game. Both wrappers are locals of run_recorded, because the game calls through a pointer to them
 * until it returns. The output file is opened before the game and written after it.
 */
#include "host/program/recording.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "host/files/output_file.h"
#include "host/shared/limited_read.h"
#include "host/shared/plain_text.h"
#include "host/shared/recording_hosts.h"

namespace host {

bool load_recording(const std::string& path, Recording& out, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read " + quoted(path) + ": " + std::strerror(errno);
        return false;
    }
    RecordingReader p(path);
    std::string line;  // never longer than a line may be, and one more
    // A piece may end in the middle of a line, so line carries the start over: "ab" and then "c\n"
    // reach the parser once, as "abc". False means the parser refused a line and error holds its
    // message.
    auto lines = [&](std::string_view piece) {
        while (!piece.empty()) {
            size_t nl = piece.find('\n');
            size_t upto = nl == std::string_view::npos ? piece.size() : nl;
            // Keeps one character more than the limit, enough for the parser to see that the line
            // is too long; after that room is 0 and the rest is dropped, so memory stays bounded.
            size_t room = kMaxRecordingLine + 1 - std::min(line.size(), kMaxRecordingLine + 1);
            line.append(piece.substr(0, std::min(upto, room)));
            piece.remove_prefix(upto);
            if (nl != std::string_view::npos) {
                if (!p.line(line, error)) return false;
                line.clear();
                piece.remove_prefix(1);
            } else if (line.size() > kMaxRecordingLine) {
                return p.line(line, error);  // says it is too long, with its number
            }
        }
        return true;
    };
    LimitedRead read = read_limited(f, kMaxRecordingBytes, lines);
    // Saved at once, since fclose may change errno.
    int why = errno;
    std::fclose(f);
    bool ok = read == LimitedRead::ok;
    if (read == LimitedRead::too_large) error = recording_too_large(path);
    if (read == LimitedRead::failed)  // a directory, say: it opens, but cannot be read
        error = "cannot read " + quoted(path) + ": " + std::strerror(why);
    // A last line without a newline is still waiting here.
    if (ok && !line.empty()) ok = p.line(line, error);
    return ok && p.finish(out, error);
}

namespace {

// Writes the recording and puts it in place. False with a message when it cannot.
bool write_recording(OutputFile& file, const Recording& r, std::string& error) {
    std::string text = recording_text(r);
    if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) {
        error = cannot_write(file.name());
        file.discard();
        return false;
    }
    return file.commit(error);
}

}  // namespace

int run_recorded(const Options& options, const Recording* replay, int32_t seed, pc::Host& host,
                 const std::function<int(pc::Host&)>& run, const Resuming* resuming) {
    pc::Host* h = &host;
    std::optional<ReplayHost> replaying;
    if (replay) {
        h = &replaying.emplace(*h, *replay);
        if (resuming && resuming->hand_over)
            replaying->hand_over_after(resuming->catch_up, resuming->hand_over);
    }
    std::optional<RecordingHost> recording;
    OutputFile file;  // the recording to be: its old contents stay until the game has ended
    std::string error;
    if (!options.record.empty() || (resuming && resuming->follow)) {
        // A journal needs the recorder too, even without --record.
        recording.emplace(*h, seed, pc::machine_adapter(), pc::machine_kind());
        if (!options.record.empty() && !file.open(options.record, error)) {
            std::fprintf(stderr, "korvane: %s\n", error.c_str());
            return 3;
        }
        if (resuming) recording->after_each_call(resuming->follow);
        h = &*recording;
    }
    int status = run(*h);
    if (file.is_open() && !write_recording(file, recording->recording(), error)) {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        status = 3;
    }
    return status;
}

}  // namespace host
