/*
 * Reads a path's contents into a string and tells apart the ways that can fail. The path is
 * checked with stat, opened, checked again through the descriptor, then read piece by piece up to
 * the limit. Once reading has begun, a failure can leave part of the file in text, so callers go
 * by the returned value.
 */
#include "host/files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "host/shared/limited_read.h"

namespace host {

namespace {

std::string what_it_is(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory, not a file";
    if (S_ISFIFO(mode)) return "a FIFO, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
    return "not a file";
}

}  // namespace

WholeFile read_whole_file(const std::string& path, size_t max_bytes, std::string& text,
                          std::string& why) {
    auto failed = [&why](int error) {
        why = std::strerror(error);
        return WholeFile::failed;
    };
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? WholeFile::missing : failed(errno);
    if (!S_ISREG(st.st_mode)) {
        why = what_it_is(st.st_mode);
        return WholeFile::not_a_file;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failed(errno);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // swapped since it was looked at
        ::close(fd);
        why = what_it_is(st.st_mode);
        return WholeFile::not_a_file;
    }
    // On success the stream owns fd and fclose closes both; when fdopen fails, fd is still open
    // and has to be closed directly.
    std::FILE* f = fdopen(fd, "rb");
    if (!f) {
        int error = errno;
        ::close(fd);
        return failed(error);
    }
    text.clear();
    LimitedRead read = read_limited(f, max_bytes, [&text](std::string_view piece) {
        text.append(piece);
        return true;
    });
    // Saved before fclose, which may change errno.
    int error = errno;
    std::fclose(f);
    if (read == LimitedRead::too_large) return WholeFile::too_large;
    if (read != LimitedRead::ok) return failed(error);
    return WholeFile::ok;
}

}  // namespace host
