/*
 * Turns the settings file into a Settings and back through one table, keys(), whose entries pair a
 * name with its reader and writer. Reading takes the file whole, cuts it into lines and hands each
 * value to its key's reader; a bad line costs only itself. Writing reads the file afresh, swaps
 * new values into the old text, appends the keys that had no line and passes the result to
 * write_output(). Both directions share slurp(), split() and the table, so they agree on what a
 * line means.
 */
#include "host/files/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "host/files/output_file.h"
#include "host/files/paths.h"
#include "host/files/system.h"
#include "host/files/whole_file.h"
#include "host/shared/plain_text.h"
#include "platform/host_calls.h"

namespace host {
namespace {

constexpr size_t kMaxFileBytes = 64 * 1024;  // a settings file is a dozen short lines
// A longer line is reported on reading and copied untouched on writing; one of exactly 1000
// characters still counts.
constexpr size_t kMaxLineChars = 1000;

// '\r' counts as a blank, so a file with CRLF line ends reads like one with LF. The early return
// keeps npos out of the arithmetic below.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// An unknown word leaves out as it was, so a bad line does not undo a good one above it.
bool parse_bool(const std::string& v, std::optional<bool>& out) {
    std::string l = lower(v);
    if (l == "true" || l == "yes" || l == "on" || l == "1") {
        out = true;
    } else if (l == "false" || l == "no" || l == "off" || l == "0") {
        out = false;
    } else {
        return false;
    }
    return true;
}

// Plain decimal digits in [lo, hi].
bool parse_int(const std::string& v, int lo, int hi, int& out) {
    std::optional<int64_t> n = decimal(v, 6, lo, hi);
    if (!n) return false;
    out = static_cast<int>(*n);
    return true;
}

std::string yes_no(bool b) {
    return b ? "true" : "false";
}

// Every key the file knows: how its value is read into Settings and written from it.
struct Key {
    const char* name;
    std::string expected;  // for the message about a bad value
    // False for a value it refuses, with the Settings unchanged.
    std::function<bool(const std::string&, Settings&)> read;
    // Empty when the Settings given does not set the key: write_settings() then leaves the key's
    // line alone.
    std::function<std::optional<std::string>(const Settings&)> write;
    const char* fallback;  // the value a new file shows, commented out, when not written
};

// A true-or-false key, held in one member of Settings.
Key bool_key(const char* name, std::optional<bool> Settings::*member, const char* fallback) {
    // The captured member pointer lets one pair of functions serve whichever setting is named.
    return {name, "true or false",
            [member](const std::string& v, Settings& s) { return parse_bool(v, s.*member); },
            [member](const Settings& s) -> std::optional<std::string> {
                if (!(s.*member)) return std::nullopt;
                return yes_no(*(s.*member));
            },
            fallback};
}

// Built on the first call and not changed after, so the pointers find_key() gives out stay good
// and an index means the same key all through write_settings(). The order here is the order of the
// lines in a new file.
const std::vector<Key>& keys() {
    static const std::vector<Key> table = {
        {"window_size", "WIDTHxHEIGHT, at least 320x200",
         [](const std::string& v, Settings& s) {
             // Locals first: for 1280x100 the width is accepted before the height fails, and the
             // settings must not keep half a size.
             int w = 0, h = 0;
             if (!parse_window_size(v, w, h)) return false;
             s.window_width = w;
             s.window_height = h;
             return true;
         },
         [](const Settings& s) -> std::optional<std::string> {
             if (!s.window_width || !s.window_height) return std::nullopt;
             return std::to_string(*s.window_width) + "x" + std::to_string(*s.window_height);
         },
         "1280x960"},
        bool_key("fullscreen", &Settings::fullscreen, "false"),
        {"volume", "a percentage, 0 to 100",
         [](const std::string& v, Settings& s) {
             int n = 0;
             if (!parse_int(v, 0, 100, n)) return false;
             s.volume = n;
             return true;
         },
         [](const Settings& s) -> std::optional<std::string> {
             if (!s.volume) return std::nullopt;
             return std::to_string(*s.volume);
         },
         "100"},
        bool_key("mute", &Settings::mute, "false"),
        bool_key("speaker_filter", &Settings::speaker_filter, "true"),
        bool_key("aspect", &Settings::aspect, "true"),
        bool_key("integer_scale", &Settings::integer_scale, "false"),
        {"machine", machine_names(" or "),
         [](const std::string& v, Settings& s) {
             pc::MachineKind kind;
             if (!machine_named(v, kind)) return false;
             s.machine = kind;
             return true;
         },
         [](const Settings& s) -> std::optional<std::string> {
             if (!s.machine) return std::nullopt;
             return pc::machine_kind_name(*s.machine);
         },
         pc::machine_models()[0].name},
        bool_key("type_start", &Settings::type_start, "true"),
        {"screenshot_dir", "a folder",
         [](const std::string& v, Settings& s) {
             // The writer below gives nothing, so a folder line in the file is not replaced, and a
             // new file shows only the commented-out example.
             if (v.empty()) return false;
             s.screenshot_dir = v;
             return true;
         },
         [](const Settings&) -> std::optional<std::string> { return std::nullopt; },
         "~/Pictures/korvane"},
        bool_key("resume", &Settings::resume, "true"),
    };
    return table;
}

const Key* find_key(const std::string& name) {
    for (const Key& k : keys())
        if (name == k.name) return &k;
    return nullptr;
}

// A line without its comment, split at its '='. False for a blank or comment-only line.
bool split(const std::string& line, std::string& key, std::string& value) {
    // The comment is cut before the '=' is looked for, so a value cannot hold a '#': "volume = 50
    // # was = 70" gives volume and 50.
    std::string text = trim(line.substr(0, line.find('#')));
    if (text.empty()) return false;
    size_t eq = text.find('=');
    key = trim(text.substr(0, eq));
    value = eq == std::string::npos ? std::string() : trim(text.substr(eq + 1));
    if (eq == std::string::npos) key = "\x01";  // no '=': never a key
    return true;
}

// Reads the whole file; an over-long or unreadable one, or what is no regular file, is refused.
SettingsRead slurp(const std::string& path, std::string& text, std::string& message) {
    std::string why;
    switch (read_whole_file(path, kMaxFileBytes, text, why)) {
        case WholeFile::ok:
            return SettingsRead::ok;
        case WholeFile::missing:
            return SettingsRead::missing;
        case WholeFile::too_large:
            why = "larger than 64 KB";
            break;
        case WholeFile::not_a_file:
        case WholeFile::failed:
            break;
    }
    // Reached only on failure; ok and missing return with message untouched.
    message = "cannot read settings " + quoted(path) + ": " + why;
    return SettingsRead::unreadable;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        lines.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    return lines;
}

// Reads text into settings; the first bad line's message, or empty.
std::string parse(const std::string& path, const std::string& text, Settings& settings) {
    // Reading goes on after a bad line, and of two good lines with the same key the later one
    // wins.
    std::string first_bad;
    auto bad = [&](size_t line, const std::string& why) {
        if (first_bad.empty())
            first_bad = pc::message_text(path, 120) + ":" + std::to_string(line) + ": " + why +
                        "; that line is ignored";
    };
    std::vector<std::string> lines = lines_of(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        std::string key, value;
        if (line.size() > kMaxLineChars) {
            bad(i + 1, "line too long");
            continue;
        }
        if (line.find('\0') != std::string::npos) {
            bad(i + 1, "not text");
            continue;
        }
        if (!split(line, key, value)) continue;
        const Key* k = find_key(key);
        // Tested before k: the marker from split() matches no table entry and would otherwise be
        // reported as an unknown setting.
        if (key == "\x01") {
            bad(i + 1, "not 'key = value'");
        } else if (!k) {
            bad(i + 1, "unknown setting '" + pc::message_text(key) + "'");
        } else if (!k->read(value, settings)) {
            bad(i + 1, std::string(k->name) + " must be " + k->expected + ", not '" +
                           pc::message_text(value) + "'");
        }
    }
    return first_bad;
}

// Climbs to the nearest folder that exists, then makes the missing ones on the way back: for a/b/c
// with only a there, the inner call makes a/b, then this one makes c. Something other than a
// folder in the way gives false.
bool make_dirs(const std::string& dir) {
    if (dir.empty()) return true;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    size_t slash = last_separator(dir);
    if (slash != std::string::npos && slash > 0 && !make_dirs(dir.substr(0, slash))) return false;
    // EEXIST counts as success: another process may have made the folder since the stat, and for
    // "a/b/" the inner call has just made a/b.
    return mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

}  // namespace

// A capital X passes too. Width is stored before the height is checked, so it may have changed
// even when the result is false.
bool parse_window_size(const std::string& text, int& width, int& height) {
    size_t x = lower(text).find('x');
    return x != std::string::npos && parse_int(text.substr(0, x), 320, 16384, width) &&
           parse_int(text.substr(x + 1), 200, 16384, height);
}

std::string default_settings_path() {
    std::string dir = config_dir();
    // An unknown folder must stay an empty path, not become one relative to the current folder.
    return dir.empty() ? "" : path_in(dir, "korvane/korvane.conf");
}

SettingsRead read_settings(const std::string& path, Settings& settings, std::string& message) {
    std::string text;
    message.clear();
    SettingsRead r = slurp(path, text, message);
    if (r != SettingsRead::ok) return r;
    // Fills the caller's settings directly: keys the file does not set keep what they held before
    // the call.
    message = parse(path, text, settings);
    return message.empty() ? SettingsRead::ok : SettingsRead::damaged;
}

bool write_settings(const std::string& path, const Settings& changes, std::string& message) {
    std::string text;
    SettingsRead r = slurp(path, text, message);
    // Going on would replace a file that could not be read with one holding little but the keys in
    // changes.
    if (r == SettingsRead::unreadable) return false;
    // Only the lines of the keys being saved change: every other line stays byte for byte (a
    // comment, an unknown key, a damaged line), so that no line can stop the file being saved.
    std::string out;
    // By table index, the keys that found a line. Repeated lines of one key are all replaced, so
    // no old value further down wins at the next read.
    std::vector<bool> done(keys().size(), false);
    for (size_t at = 0; at < text.size();) {
        // Cut here and not with lines_of(), which loses whether the last line ended in a newline.
        size_t nl = text.find('\n', at);
        size_t end = nl == std::string::npos ? text.size() : nl;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        std::string key, value;
        if (line.size() <= kMaxLineChars && split(line, key, value)) {
            for (size_t i = 0; i < keys().size(); ++i) {
                auto v = keys()[i].write(changes);
                if (key != keys()[i].name || !v) continue;
                // The comment and the line end survive, the spacing does not: with volume 70,
                // "volume=50 # loud\r" becomes "volume = 70  # loud\r".
                bool cr = line.back() == '\r';
                std::string body = line.substr(0, line.size() - (cr ? 1 : 0));
                size_t hash = body.find('#');
                std::string comment = hash == std::string::npos ? "" : "  " + body.substr(hash);
                line = key + " = " + *v + comment + (cr ? "\r" : "");
                done[i] = true;
            }
        }
        out += line;
        if (nl != std::string::npos) out += '\n';
    }
    if (r == SettingsRead::missing)
        out =
            "# Korvane's settings: key = value, # starts a comment. An option on the command\n"
            "# line wins over its setting for that run; the window writes back its size,\n"
            "# full screen, volume and mute when it closes.\n";
    std::string added;
    // Keys still without a line go at the end, in table order. A new file also lists the unset
    // ones behind a '#', where they show a value but set nothing.
    for (size_t i = 0; i < keys().size(); ++i) {
        if (done[i]) continue;
        const Key& k = keys()[i];
        if (auto v = k.write(changes))
            added += std::string(k.name) + " = " + *v + "\n";
        else if (r == SettingsRead::missing)
            added += std::string("# ") + k.name + " = " + k.fallback + "\n";
    }
    // Without this, an old last line with no newline would run into the first added one, as in
    // "volume = 50mute = true".
    if (!added.empty() && !out.empty() && out.back() != '\n') out += '\n';
    out += added;
    size_t slash = last_separator(path);
    // A bare file name, or one directly under the root, has no folder to make.
    if (slash != std::string::npos && slash > 0 && !make_dirs(path.substr(0, slash))) {
        message = "cannot make the directory of " + quoted(path) + ": " + std::strerror(errno);
        return false;
    }
    return write_output(path, out.data(), out.size(), message);
}

}  // namespace host
