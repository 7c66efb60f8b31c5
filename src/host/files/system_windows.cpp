// Windows first: the shell's header needs its definitions.
#include <shlobj.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>

#include "host/files/system.h"

namespace host {
namespace {

// A folder Windows knows by name, in the program's code page; empty when it has none.
std::string known_folder(REFKNOWNFOLDERID id) {
    PWSTR wide = nullptr;
    std::string path;
    if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &wide) == S_OK) {
        int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        if (n > 1) {
            path.resize(static_cast<size_t>(n));
            WideCharToMultiByte(CP_ACP, 0, wide, -1, path.data(), n, nullptr, nullptr);
            path.resize(static_cast<size_t>(n - 1));
        }
    }
    CoTaskMemFree(wide);
    return path;
}

}  // namespace

std::string config_dir() {
    // %APPDATA% when set, as the player or a script may point it elsewhere; else where Windows
    // says it is.
    const char* env = std::getenv("APPDATA");
    if (env && *env) return env;
    return known_folder(FOLDERID_RoamingAppData);
}

const char* settings_place_shown() {
    return "%APPDATA%\\korvane\\korvane.conf";
}

std::string pictures_dir() {
    return known_folder(FOLDERID_Pictures);
}

std::string executable_dir(const char* argv0) {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) {
            path = argv0 ? argv0 : "";
            break;
        }
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    // C:\korvane.exe is in C:\, not in C: (the current folder of drive C).
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

bool replace_file(const std::string& from, const std::string& to) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            errno = ENOENT;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            errno = ENOSPC;
            break;
        default:
            errno = EACCES;  // in use, read-only, or not allowed
    }
    return false;
}

}  // namespace host
