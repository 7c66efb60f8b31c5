#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "host/files/system.h"

namespace host {
namespace {

// An absolute directory from the environment, or empty: a relative one is invalid, as the XDG
// rules say, and is ignored.
std::string absolute_env(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

// A small regular file's text; empty for anything else. Opened without blocking, so that a
// FIFO in its place cannot hold the program up.
std::string small_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "";
    std::string text;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= 64 * 1024) {
        char buf[4096];
        ssize_t n;
        while (text.size() <= 64 * 1024 && (n = ::read(fd, buf, sizeof buf)) > 0)
            text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

// XDG_PICTURES_DIR's value in user-dirs.dirs: "$HOME/Pictures" or an absolute path, in quotes.
std::string pictures_in_user_dirs(const std::string& text, const std::string& home) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    std::string found;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        size_t close = line.find('"', start + key.size());
        if (close == std::string::npos) continue;
        std::string value = line.substr(start + key.size(), close - start - key.size());
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            if (home.empty()) continue;
            value = home + value.substr(5);
        }
        if (!value.empty() && value[0] == '/') found = value;  // the last one counts
    }
    return found;
}

}  // namespace

std::string config_dir() {
    std::string xdg = absolute_env("XDG_CONFIG_HOME");
    if (!xdg.empty()) return xdg;
    std::string home = absolute_env("HOME");
    return home.empty() ? "" : home + "/.config";
}

const char* settings_place_shown() {
    return "~/.config/korvane/korvane.conf";
}

std::string pictures_dir() {
    std::string home = absolute_env("HOME");
    std::string config = config_dir();
    if (!config.empty()) {
        std::string dir = pictures_in_user_dirs(small_file(config + "/user-dirs.dirs"), home);
        if (!dir.empty()) return dir;
    }
    std::string env = absolute_env("XDG_PICTURES_DIR");
    if (!env.empty()) return env;
    return home.empty() ? "" : home + "/Pictures";
}

std::string executable_dir(const char* argv0) {
    std::string path;
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        path.assign(buf, static_cast<size_t>(n));
    } else if (argv0) {
        path = argv0;
    }
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool replace_file(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace host
