/*
 * Fills the template's last six characters until CREATE_NEW finds a free name, then wraps the
 * handle in a descriptor.
 */
#include <windows.h>

#include <cstring>

int mkostemp(char* name, int) {
    size_t n = std::strlen(name);
    if (n < 6 || std::strcmp(name + n - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // A new sequence for every call, so that the names of one run differ from each other too.
    static unsigned long long calls = 0;
    // Two calls in one clock tick differ in the counter, so they start from different seeds.
    unsigned long long seed =
        GetTickCount64() ^ (GetCurrentProcessId() * 2654435761ULL) ^ (++calls << 40);
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = n - 6; i < n; ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            name[i] = digits[(seed >> 33) % 36];
        }
        HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
            // The descriptor owns the handle once made, so it is closed here only on failure.
            if (fd < 0) CloseHandle(h);
            return fd;
        }
        // Just a taken name is worth another try; other errors, like a hundred taken names, end as
        // EACCES.
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    errno = EACCES;
    return -1;
}
