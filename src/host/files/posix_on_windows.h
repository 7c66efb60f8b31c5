// The few POSIX calls the program uses that MinGW's C library lacks, where Windows has the same
// thing under another name; the build includes this ahead of every file on Windows only. What
// truly differs between the systems (the replacing rename, the folders, the console, the
// signals) is in system.h and its siblings instead.
#pragma once
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifdef __cplusplus
#include <direct.h>

#include <climits>

// A descriptor not inherited by programs started later is Windows' _O_NOINHERIT; and every file
// the program opens is binary, as on POSIX (each open names O_CLOEXEC). A file opens without
// blocking, and there is no controlling terminal to take.
#ifndef O_CLOEXEC
#define O_CLOEXEC (_O_NOINHERIT | _O_BINARY)
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef PATH_MAX
#define PATH_MAX 4096
#endif

// No symbolic links to follow or to find.
#define S_ISLNK(m) 0
inline int lstat(const char* path, struct stat* st) {
    return stat(path, st);
}

// The file's absolute path, or null (errno set) when it does not exist.
inline char* realpath(const char* path, char* resolved) {
    struct stat st;
    if (stat(path, &st) != 0) return nullptr;
    return _fullpath(resolved, path, PATH_MAX);
}

// Reads at an offset; the file's position moves, which no caller relies on.
inline ssize_t pread(int fd, void* buf, size_t n, off_t offset) {
    if (_lseeki64(fd, offset, SEEK_SET) < 0) return -1;
    return _read(fd, buf, static_cast<unsigned>(n > INT_MAX ? INT_MAX : n));
}

// A new file of a name made from the template's XXXXXX, binary, not inherited, and (as on
// POSIX) removable while open, so that a run ended by Ctrl+C can take its temporaries away.
int mkostemp(char* name, int flags);

// A file's mode is its read-only attribute alone; a new file already has the one it needs.
inline int fchmod(int, mode_t) {
    return 0;
}
inline int mkdir(const char* path, mode_t) {
    return _mkdir(path);
}

// Only what the outputs ask: whether a descriptor is open and for what, and a copy of one.
// Windows cannot say a descriptor's access: standard input is taken as read-only, any other as
// open for writing (a write to it then fails as it would).
#define F_GETFL 3
#define F_DUPFD_CLOEXEC 1030
#ifndef O_ACCMODE
#define O_ACCMODE (O_RDONLY | O_WRONLY | O_RDWR)
#endif
inline int fcntl(int fd, int cmd, int = 0) {
    if (cmd == F_DUPFD_CLOEXEC) return _dup(fd);
    struct stat st;
    if (fstat(fd, &st) != 0) return -1;
    return fd == 0 ? O_RDONLY : O_WRONLY;
}
#endif
