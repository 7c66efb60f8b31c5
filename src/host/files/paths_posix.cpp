#include "host/files/paths.h"

namespace host {

bool is_separator(char c) {
    return c == '/';
}

size_t last_separator(const std::string& path) {
    return path.rfind('/');
}

}  // namespace host
