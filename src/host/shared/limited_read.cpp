/*
 * Reads through one fixed buffer and counts each piece before handing it on, so a file of exactly
 * max_bytes still passes.
 */
#include "host/shared/limited_read.h"

namespace host {

LimitedRead read_limited(std::FILE* f, size_t max_bytes,
                         const std::function<bool(std::string_view piece)>& take) {
    char buf[65536];
    size_t total = 0;
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
        total += n;
        if (total > max_bytes) return LimitedRead::too_large;
        if (!take(std::string_view(buf, n))) return LimitedRead::stopped;
    }
    // fread() gives 0 both at the end and on an error; ferror() tells which.
    return std::ferror(f) ? LimitedRead::failed : LimitedRead::ok;
}

}  // namespace host
