/*
 * Writes a recording as lines of text and reads it back strictly. recording_text() puts the header
 * and the settings in front of recording_tail(), which can also start at a later key for text that
 * is added to. Reading goes through RecordingReader: line() takes the lines in order and checks
 * each against what the earlier ones left, and finish() hands the result over only if a seed and
 * an end line were seen. parse_recording() drives it over a text held whole.
 */
#include "host/shared/recording.h"

#include <optional>

#include "host/shared/plain_text.h"

namespace host {

namespace {

constexpr char kMagic[] = "korvane-recording";
constexpr int kVersion = 1;

// The code is cast only to be compared; one that matches no enumerator falls out of the switch and
// is refused.
bool known_adapter(int code) {
    switch (static_cast<pc::Adapter>(code)) {
        case pc::Adapter::none:
        case pc::Adapter::cga:
        case pc::Adapter::mcga:
        case pc::Adapter::ega:
        case pc::Adapter::ega64:
        case pc::Adapter::egamono:
        case pc::Adapter::ibm8514:
        case pc::Adapter::hercules:
        case pc::Adapter::att400:
        case pc::Adapter::vga:
        case pc::Adapter::pc3270:
            return true;
    }
    return false;
}

// A whole decimal number in [lo, hi] as --record writes it (no sign but '-', no leading
// zeros, at most 19 digits), nothing else.
bool number(std::string_view word, int64_t lo, int64_t hi, int64_t& out) {
    bool negative = !word.empty() && word[0] == '-';
    std::string_view digits = word.substr(negative ? 1 : 0);
    // Leaves one spelling for each value: "007" and "-0" are refused here, and a lone "-" fails in
    // decimal() for want of digits.
    if (!digits.empty() && digits[0] == '0' && (digits.size() > 1 || negative)) return false;
    std::optional<int64_t> v = decimal(digits, 19, 0, INT64_MAX);
    if (!v) return false;
    // The digits are at most INT64_MAX, so the negation cannot overflow.
    int64_t value = negative ? -*v : *v;
    if (value < lo || value > hi) return false;
    out = value;
    return true;
}

// A carriage return counts as blank, so lines that end in CR LF read like the others.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A line's words, split where there is blank space; a sixth word already says the line has
// too many.
struct Words {
    static constexpr size_t kMost = 6;
    std::string_view w[kMost];
    size_t n = 0;

    // The words are views into line, whose text must outlive them.
    explicit Words(std::string_view line) {
        size_t i = 0;
        while (n < kMost) {
            while (i < line.size() && blank(line[i])) ++i;
            if (i == line.size()) break;
            size_t start = i;
            while (i < line.size() && !blank(line[i])) ++i;
            w[n++] = line.substr(start, i - start);
        }
    }
};

}  // namespace

std::string recording_too_large(std::string_view name) {
    return quoted(name) + " is larger than a korvane recording may be (" +
           std::to_string(kMaxRecordingBytes >> 20) + " MiB)";
}

// Built by appending, not through a string stream: the page's program stays without the streams.
std::string recording_text(const Recording& r) {
    std::string s = std::string(kMagic) + ' ' + std::to_string(kVersion) + '\n';
    s += "seed " + std::to_string(r.seed) + '\n';
    s += "adapter " + std::to_string(static_cast<int>(r.adapter)) + '\n';
    s += std::string("machine ") + pc::machine_kind_name(r.machine) + '\n';
    s += recording_tail(r, 0);
    return s;
}

// When first equals the number of keys, as after a call that brought none, the end line is written
// alone.
std::string recording_tail(const Recording& r, size_t first) {
    std::string s;
    for (size_t i = first; i < r.keys.size(); ++i) {
        const RecordedKey& k = r.keys[i];
        s += "key " + std::to_string(k.call) + ' ' + std::to_string(int(k.character)) + ' ' +
             std::to_string(int(k.scan));
        // A time of 0 stands for none and is left out; the reader accepts a written time only from
        // 1.
        if (k.came_us) s += ' ' + std::to_string(k.came_us);
        s += '\n';
    }
    s += "end " + std::to_string(r.calls) + '\n';
    return s;
}

bool parse_recording(std::string_view text, std::string_view name, Recording& out,
                     std::string& error) {
    RecordingReader p(name);
    if (text.size() > kMaxRecordingBytes) {
        error = recording_too_large(name);
        return false;
    }
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!p.line(line, error)) return false;
        // A last line without a newline takes all that is left. A newline at the very end leaves
        // nothing, so no empty line is counted after it.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return p.finish(out, error);
}

bool RecordingReader::line(std::string_view text, std::string& error) {
    // Counted before any check, so messages number lines from 1 and finish() can tell an empty
    // text by the 0.
    ++line_no_;
    if (text.size() > kMaxRecordingLine)
        return bad(error, "longer than " + std::to_string(kMaxRecordingLine) + " characters");
    if (text.find('\0') != std::string_view::npos) return bad(error, "a NUL byte");
    // The header must be the very first line; even a comment above it makes the text foreign.
    if (line_no_ == 1) return header(text, error);
    Words w(text);
    // Tested before the end line is considered, so blank lines and comments may still follow it.
    if (w.n == 0 || w.w[0][0] == '#') return true;
    if (have_end_) return bad(error, "nothing may follow the end line");
    int64_t a = 0, b = 0, c = 0, d = 0;
    if (w.w[0] == "seed") {
        if (have_seed_) return bad(error, "a second seed line");
        if (w.n != 2 || !number(w.w[1], 0, 65535, a)) return bad(error, "seed must be 0..65535");
        r_.seed = static_cast<int32_t>(a);
        have_seed_ = true;
    } else if (w.w[0] == "adapter") {
        if (have_adapter_) return bad(error, "a second adapter line");
        if (w.n != 2 || !number(w.w[1], -32768, 32767, a) || !known_adapter(int(a)))
            return bad(error, "unknown adapter");
        r_.adapter = static_cast<pc::Adapter>(a);
        have_adapter_ = true;
    } else if (w.w[0] == "machine") {
        if (have_machine_) return bad(error, "a second machine line");
        if (w.n != 2 || !pc::machine_kind_from_name(std::string(w.w[1]), r_.machine))
            return bad(error, "the machine is pc, turbo, at or instant");
        have_machine_ = true;
    } else if (w.w[0] == "key") {
        // Calls count from 1 and may repeat, since one call can bring several keys, but they may
        // not go down.
        int64_t last = r_.keys.empty() ? 1 : r_.keys.back().call;
        if (w.n < 4 || w.n > 5 || !number(w.w[1], 1, INT64_MAX / 4, a) ||
            !number(w.w[2], 0, 255, b) || !number(w.w[3], 0, 255, c) ||
            (w.n == 5 && !number(w.w[4], 1, INT64_MAX / 4, d)))
            return bad(error, "a key is 'key CALL CHARACTER SCAN', and its time");
        if (a < last) return bad(error, "keys out of order");
        // A timed key is the last of its call: after "key 4 65 30 900" another key of call 4 is
        // refused, and one of call 5 is taken.
        if (!r_.keys.empty() && r_.keys.back().came_us && a == last)
            return bad(error, "a key after the timed key of its call");
        // The last time is remembered across untimed keys, and times must rise strictly: after
        // 900, a key at 900 is refused and one at 901 passes.
        if (d && d <= last_came_us_) return bad(error, "the time of a key goes back");
        if (d) last_came_us_ = d;
        r_.keys.push_back(RecordedKey{a, uint8_t(b), uint8_t(c), d});
    } else if (w.w[0] == "end") {
        // The count may equal the call of the last key or go beyond it, but not fall short;
        // without keys it may be 0.
        int64_t last = r_.keys.empty() ? 0 : r_.keys.back().call;
        if (w.n != 2 || !number(w.w[1], last, INT64_MAX / 4, a))
            return bad(error, "the end line gives the number of host calls");
        r_.calls = a;
        have_end_ = true;
    } else {
        return bad(error, "unknown line '" + pc::message_text(w.w[0]) + "'");
    }
    return true;
}

bool RecordingReader::finish(Recording& out, std::string& error) {
    if (line_no_ == 0) return foreign(error);
    // Only the seed and the end are required. Without an adapter or machine line, r_ keeps the
    // value it began with.
    if (!have_seed_) return bad(error, "no seed line");
    if (!have_end_) return bad(error, "the recording is cut short (no end line)");
    // The recording is moved out, so the reader is used up after a success; after a failure out is
    // untouched.
    out = std::move(r_);
    return true;
}

bool RecordingReader::foreign(std::string& error) const {
    error = quoted(name_) + " is not a korvane recording";
    return false;
}

bool RecordingReader::header(std::string_view first, std::string& error) {
    Words w(first);
    int64_t version = 0;
    // A first line that is not the magic word and a number means some other kind of file, so the
    // message names no line. Only a well-formed header with another number is reported as a
    // version.
    if (w.n != 2 || w.w[0] != kMagic || !number(w.w[1], 0, 1 << 30, version)) return foreign(error);
    if (version != kVersion) {
        error = quoted(name_) + " is a recording of version " + std::to_string(version) +
                "; this korvane reads version " + std::to_string(kVersion);
        return false;
    }
    return true;
}

// The result is false each time, so that a caller can refuse a line and give the reason in one
// return statement.
bool RecordingReader::bad(std::string& error, const std::string& why) const {
    error = quoted(name_) + " line " + std::to_string(line_no_) + ": " + why;
    return false;
}

}  // namespace host
