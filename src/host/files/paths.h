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

}  // namespace host
