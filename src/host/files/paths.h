// Where a path is split into its folder and its name: at '/' everywhere, and at '\' too on
// Windows, where both separate folders (paths_posix.cpp, paths_windows.cpp).
#pragma once
#include <string>

namespace host {

// Whether c separates folders in a path on this system.
bool is_separator(char c);

// The position of the last separator in path, or npos. For the outputs and the settings file,
// which make and check the folder a file goes in.
size_t last_separator(const std::string& path);

// relative ("korvane/korvane.conf") inside the folder dir, written with this system's own
// separator, as its players read paths.
std::string path_in(const std::string& dir, const std::string& relative);

}  // namespace host
