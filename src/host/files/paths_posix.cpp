/*
 * Splits and joins paths at '/' alone, so a backslash stays part of a name.
 */
#include "host/files/paths.h"

namespace host {

bool is_separator(char c) {
    return c == '/';
}

size_t last_separator(const std::string& path) {
    return path.rfind('/');
}

std::string path_in(const std::string& dir, const std::string& relative) {
    return dir + "/" + relative;
}

}  // namespace host
