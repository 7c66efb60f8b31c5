// The few calls that differ between operating systems, behind the host's own names:
// system_posix.cpp here, system_windows.cpp on Windows (the build picks one).
#pragma once
#include <string>

namespace host {

// The folder per-user settings go in ($XDG_CONFIG_HOME, else ~/.config); empty when none is
// known. For default_settings_path().
std::string config_dir();

// How the settings file's usual place reads for a player, for --help.
const char* settings_place_shown();

// The user's pictures folder (XDG_PICTURES_DIR in user-dirs.dirs, else ~/Pictures); empty when
// none is known. For the window's F12 screenshots.
std::string pictures_dir();

// The folder holding the running program (argv0's when the system does not say). For main,
// which looks for the pictures there.
std::string executable_dir(const char* argv0);

// Puts the complete file from in place of to in one step, replacing what to held. False with
// errno set, from left as it is. For OutputFile::commit() and OutputsTogether, which put the
// run's outputs in place.
bool replace_file(const std::string& from, const std::string& to);

}  // namespace host
