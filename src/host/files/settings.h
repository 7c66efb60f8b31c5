// The settings that stay between runs: korvane.conf in the XDG config directory, plain
// `key = value` lines with # comments. Read by the command line (options given there win for
// the run), written back by the window at exit with what the player changed in it. A damaged
// line is reported and ignored, the good lines still count, and writing back changes only the
// lines of the keys it saves.
#pragma once
#include <optional>
#include <string>

#include "platform/host_calls.h"

namespace host {

// What a settings file holds; a key the file does not set stays empty.
struct Settings {
    std::optional<int> window_width, window_height;  // key window_size = WxH
    std::optional<bool> fullscreen;
    std::optional<int> volume;  // 0..100
    std::optional<bool> mute;
    std::optional<bool> speaker_filter;
    std::optional<bool> aspect;
    std::optional<bool> integer_scale;
    std::optional<pc::MachineKind> machine;
    std::optional<bool> type_start;
    std::optional<std::string> screenshot_dir;  // where F12 puts its pictures; read, not written
    std::optional<bool> resume;
};

// A window size as WIDTHxHEIGHT, at least 320x200: the settings' window_size and the command
// line's --window-size. False when it is none.
bool parse_window_size(const std::string& text, int& width, int& height);

// $XDG_CONFIG_HOME/korvane/korvane.conf, else ~/.config/korvane/korvane.conf; empty when
// neither variable names a directory.
std::string default_settings_path();

enum class SettingsRead {
    ok,          // read, every line good
    missing,     // no such file: the defaults
    damaged,     // read; message names the file and the first bad line; good lines count
    unreadable,  // cannot be read (a directory, no permission, too large): message says why
};

// Reads path into settings.
SettingsRead read_settings(const std::string& path, Settings& settings, std::string& message);

// Puts the keys set in changes into the file at path, or makes a new file (and its directory).
// The file is first read again: a line of a key in changes is replaced (a damaged one too), every
// other line is kept byte for byte, and the keys not there yet are added at the end; one that
// cannot be read now is left as it is. Written beside itself and renamed into place. False with
// a message.
bool write_settings(const std::string& path, const Settings& changes, std::string& message);

}  // namespace host
