/*
 * Splits at either slash but joins with a backslash.
 */
#include "host/files/paths.h"

namespace host {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

size_t last_separator(const std::string& path) {
    return path.find_last_of("/\\");
}

std::string path_in(const std::string& dir, const std::string& relative) {
    std::string path = dir + "\\" + relative;
    // Starting at dir.size() leaves dir as spelled: "C:/a" and "b/c" give "C:/a\b\c".
    for (size_t i = dir.size(); i < path.size(); ++i)
        if (path[i] == '/') path[i] = '\\';
    return path;
}

}  // namespace host
