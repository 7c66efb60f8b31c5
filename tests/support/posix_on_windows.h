// What the tests use of POSIX that MinGW's C library lacks, where Windows has the same thing:
// included ahead of every test file on Windows only.
#pragma once
#include <direct.h>
#include <io.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>

// Where the settings file is looked for: %APPDATA%\korvane\korvane.conf.
#define KORVANE_CONFIG_ENV "APPDATA"

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name)) return 0;
    return _putenv_s(name, value);
}
inline int unsetenv(const char* name) {
    return _putenv_s(name, "");
}

// A new folder of a name made from the template's XXXXXX.
inline char* mkdtemp(char* name) {
    size_t n = std::strlen(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::memset(name + n - 6, 'X', 6);
        if (!_mktemp(name)) return nullptr;
        if (_mkdir(name) == 0) return name;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

// Windows has no FIFOs: a test that makes one fails there, and is listed among those that
// cannot apply (CMakeLists.txt).
inline int mkfifo(const char*, int) {
    errno = ENOSYS;
    return -1;
}

inline long pwrite(int fd, const void* buf, size_t n, long long offset) {
    if (_lseeki64(fd, offset, SEEK_SET) < 0) return -1;
    return _write(fd, buf, static_cast<unsigned>(n));
}
