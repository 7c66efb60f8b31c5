/*
 * Turns the text of a key script into keystrokes, one at a time. KeyScriptReader::next() walks the
 * text token by token, holds a timing token back until its key arrives, and leaves the key itself
 * to key_of(). A bad token leaves through fail() as a KeyScriptError; parse_key_script() collects
 * the keys, while check_key_script() drains the reader just for those errors.
 * read_key_script_file() only fetches the text, and reports failure by its return value instead.
 */
#include "host/shared/key_script.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "host/shared/limited_read.h"
#include "host/shared/pc_keyboard.h"
#include "host/shared/plain_text.h"
#include "platform/host_calls.h"

namespace host {
namespace {

struct Named {
    const char* name;
    uint8_t character;
    uint8_t scan;
};

// The arrows and function keys carry character 0, so the scan code alone tells them apart.
constexpr Named kNames[] = {
    {"space", ' ', 57}, {"enter", 13, 28}, {"esc", 27, 1},  {"tab", 9, 15},   {"backspace", 8, 14},
    {"up", 0, 72},      {"down", 0, 80},   {"left", 0, 75}, {"right", 0, 77}, {"f1", 0, 59},
    {"f2", 0, 60},      {"f3", 0, 61},     {"f4", 0, 62},   {"f5", 0, 63},    {"f6", 0, 64},
    {"f7", 0, 65},      {"f8", 0, 66},     {"f9", 0, 67},   {"f10", 0, 68},
};

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool starts_with_ignoring_case(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equals_ignoring_case(s.substr(0, prefix.size()), prefix);
}

// A decimal number of at most 12 digits, nothing else; nullopt otherwise.
std::optional<int64_t> number(std::string_view s) {
    return decimal(s, 12, 0, INT64_MAX);
}

[[noreturn]] void fail(int position, std::string_view token, const std::string& why) {
    throw KeyScriptError("token " + std::to_string(position) + " '" + pc::message_text(token) +
                         "': " + why);
}

// A token of one byte stands for itself, so "5" is the digit key and a lone "@" types that sign,
// as next() takes only longer tokens for timing. Names and the numeric forms are tried after that,
// and what is left ends in fail(), which does not return.
ScriptKey key_of(int position, std::string_view token) {
    ScriptKey k;
    if (token.size() == 1) {
        auto c = static_cast<uint8_t>(token[0]);
        // Control characters and bytes above 126 are refused as written, but char:N can still give
        // them.
        if (c < 33 || c > 126) fail(position, token, "not a printable character");
        k.character = c;
        k.scan = scan_of_character(c);
        return k;
    }
    for (const Named& n : kNames) {
        if (equals_ignoring_case(token, n.name)) {
            k.character = n.character;
            k.scan = n.scan;
            return k;
        }
    }
    if (starts_with_ignoring_case(token, "char:")) {
        auto n = number(token.substr(5));
        // number() gives nullopt when nothing follows the colon, so n is tested before its value
        // is read.
        if (!n || *n > 255) fail(position, token, "char: needs a character code 0..255");
        k.character = static_cast<uint8_t>(*n);
        // A code that no key of the layout types, such as char:200, gets scan code 0.
        k.scan = scan_of_character(k.character);
        return k;
    }
    if (starts_with_ignoring_case(token, "scan:")) {
        auto n = number(token.substr(5));
        if (!n || *n > 255) fail(position, token, "scan: needs a scan code 0..255");
        k.character = 0;
        k.scan = static_cast<uint8_t>(*n);
        return k;
    }
    fail(position, token,
         "not a key (a character, space, enter, esc, tab, backspace, up, down, left, right, "
         "f1..f10, char:N or scan:N)");
}

}  // namespace

KeyScriptReader::KeyScriptReader(std::string_view text) : text_(text) {}

std::optional<ScriptKey> KeyScriptReader::next() {
    bool timed = false;  // a timing token waits for its key
    ScriptKey timing;
    int timing_position = 0, timing_line = 0;
    std::string_view timing_token;
    while (at_ < text_.size()) {
        if (is_space(text_[at_])) {
            if (text_[at_] == '\n') ++newlines_;
            ++at_;
            continue;
        }
        // A token cannot hold a newline, so counting them while skipping blanks is enough. The
        // line is set before the token is checked, so that line() points at it after an error.
        line_ = newlines_ + 1;
        size_t start = at_;
        while (at_ < text_.size() && !is_space(text_[at_])) ++at_;
        std::string_view token = text_.substr(start, at_ - start);
        ++position_;
        if (token.size() > 1 && token[0] == '@') {
            if (timed) fail(position_, token, "a second timing token before a key");
            ScriptKey t;
            char kind = lower(token[1]);
            auto n = number(token.substr(2));
            // The number is judged only once the kind is known: "@fzz" gets the message about
            // frames and "@zz" the general one. Frames count from 1, while "@t0" is allowed.
            if (kind == 'f') {
                if (!n || *n < 1) fail(position_, token, "@f needs a frame number from 1");
                t.when = ScriptKey::When::frame;
            } else if (kind == 't') {
                if (!n) fail(position_, token, "@t needs a time in milliseconds");
                t.when = ScriptKey::When::time;
            } else {
                fail(position_, token, "timing is @fFRAME or @tMILLISECONDS");
            }
            t.at = *n;
            timing = t;
            timed = true;
            timing_position = position_;
            timing_line = line_;
            timing_token = token;
            continue;
        }
        ScriptKey k = key_of(position_, token);
        // The timing lasts for one key, being local to this call: "@f10 a b" gives "a" at the end
        // of frame 10 and "b" as a blocking key.
        if (timed) {
            k.when = timing.when;
            k.at = timing.at;
        }
        return k;
    }
    if (timed) {
        line_ = timing_line;
        fail(timing_position, timing_token, "a timing token needs a key after it");
    }
    return std::nullopt;
}

std::vector<ScriptKey> parse_key_script(std::string_view text) {
    std::vector<ScriptKey> keys;
    KeyScriptReader reader(text);
    while (std::optional<ScriptKey> k = reader.next()) keys.push_back(*k);
    return keys;
}

void check_key_script(std::string_view text) {
    KeyScriptReader reader(text);
    while (reader.next()) {
    }
}

bool read_key_script_file(const std::string& path, std::string& text, std::string& error) {
    text.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read key script file " + quoted(path) + ": " + std::strerror(errno);
        return false;
    }
    LimitedRead read = read_limited(f, kMaxKeyScriptBytes, [&text](std::string_view piece) {
        text.append(piece);
        return true;
    });
    // errno is saved before fclose(), which may change it before the message is made.
    int why = errno;
    std::fclose(f);
    if (read == LimitedRead::too_large)
        error = "key script file " + quoted(path) + " is larger than 1 MiB";
    else if (read != LimitedRead::ok)
        error = "cannot read key script file " + quoted(path) + ": " + std::strerror(why);
    // A read that fails partway would otherwise leave the first part of a script in text.
    if (read != LimitedRead::ok) text.clear();
    return read == LimitedRead::ok;
}

}  // namespace host
