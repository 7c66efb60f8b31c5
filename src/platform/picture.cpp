#include "platform/picture.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/message_text.h"
#include "platform/pcx_decode.h"

namespace pc {
namespace {

int16_t result(PcxStatus s) {
    return static_cast<int16_t>(s);
}

// The entry of dir whose name is `name` in any case; the exact spelling wins.
std::optional<std::string> find_in(const std::string& dir, const char* name) {
    DIR* d = opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, name) == 0) {
            found = e->d_name;
            break;
        }
        if (!found && strcasecmp(e->d_name, name) == 0) found = e->d_name;
    }
    closedir(d);
    if (!found) return std::nullopt;
    return dir == "." ? *found : dir + "/" + *found;
}

void say(const std::string& what, const std::string& path, const std::string& why) {
    std::fprintf(stderr, "korvane: %s '%s': %s\n", what.c_str(), message_text(path, 120).c_str(),
                 why.c_str());
}

// Why an entry found by name cannot be the picture, or ok when it can be.
PcxStatus unusable(const std::string& path, std::string& why) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        why = errno == ENOENT ? "a link to nothing" : std::strerror(errno);
        return PcxStatus::no_file;
    }
    if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "a directory, not a picture" : "not a regular file";
        return PcxStatus::not_regular;
    }
    if (access(path.c_str(), R_OK) != 0) {
        why = std::strerror(errno);
        return PcxStatus::no_file;
    }
    return PcxStatus::ok;
}

// The pictures are looked for in the current directory, then in the data directories. An entry
// of that name that is no readable file is passed over, with a word, and the lookup goes on;
// refused then says why there is no picture when none is found. Quiet, it says nothing.
std::optional<std::string> locate(const char* name, PcxStatus& refused, bool quiet = false) {
    std::vector<std::string> places;
    if (std::strchr(name, '/')) {
        places.push_back(name);
    } else {
        if (auto here = find_in(".", name)) places.push_back(*here);
        for (const std::string& dir : data_dirs())
            if (auto there = find_in(dir, name)) places.push_back(*there);
    }
    refused = PcxStatus::no_file;
    bool first = true;
    for (const std::string& path : places) {
        std::string why;
        PcxStatus s = unusable(path, why);
        if (s == PcxStatus::ok) return path;
        if (!quiet) say("skipping picture", path, why);
        if (first) refused = s;
        first = false;
    }
    return std::nullopt;
}

// What a picture that cannot be shown whole gets said about it.
std::string trouble(PcxStatus s, const PcxPicture& picture) {
    switch (s) {
        case PcxStatus::short_header:
            return "shorter than a PCX header";
        case PcxStatus::not_pcx:
            return "not a PCX picture";
        case PcxStatus::bad_version:
            return "a PCX version this reader does not know";
        case PcxStatus::bad_encoding:
            return "not run-length coded";
        case PcxStatus::bad_layout:
            return "its bits per pixel and planes are no PCX layout";
        case PcxStatus::bad_window:
            return "its window is empty";
        case PcxStatus::bad_line_size:
            return "its lines are shorter than its width needs";
        case PcxStatus::not_regular:
            return "not a regular file";
        case PcxStatus::truncated:
            return "it ends early; the " + std::to_string(picture.height) +
                   " complete lines before are shown";
        default:
            return "it cannot be read";
    }
}

// Reads up to n bytes at offset into buf; fewer at the end of the file.
void read_at(int fd, off_t offset, size_t n, std::vector<uint8_t>& buf) {
    buf.resize(n);
    size_t got = 0;
    while (got < n) {
        ssize_t r = pread(fd, buf.data() + got, n - got, offset + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    buf.resize(got);
}

// Reads only what the shown part of the picture can need, a piece at a time, and the palette
// at the end.
PcxStatus read_picture(int fd, off_t size, PcxPicture& picture) {
    std::vector<uint8_t> head;
    read_at(fd, 0, kPcxHeaderSize, head);
    PcxHeader h;
    if (!pcx_parse_header(head, h)) return PcxStatus::short_header;
    if (PcxStatus s = pcx_check_header(h); s != PcxStatus::ok) return s;

    std::vector<uint8_t> trailer;
    off_t data_end = size;
    if (pcx_has_trailer_layout(h) && size >= kPcxHeaderSize + kPcxTrailerSize) {
        read_at(fd, size - kPcxTrailerSize, kPcxTrailerSize, trailer);
        if (trailer.size() == kPcxTrailerSize && trailer[0] == kPcxTrailerMark)
            data_end = size - kPcxTrailerSize;
    }
    off_t at = kPcxHeaderSize;
    off_t end = std::min<off_t>(data_end, at + static_cast<off_t>(pcx_data_limit(h)));
    std::vector<uint8_t> piece;  // one buffer for every piece
    PcxSource source = [&]() -> std::span<const uint8_t> {
        read_at(fd, at, static_cast<size_t>(std::clamp<off_t>(end - at, 0, 65536)), piece);
        at += static_cast<off_t>(piece.size());
        return piece;
    };
    return pcx_decode_lines(h, trailer, source, picture);
}

}  // namespace

int16_t pcx_set_display(int16_t type) {
    return type >= 0 && type <= 9 ? 0 : result(PcxStatus::bad_type);
}

std::string pcx_file_path(const char* name) {
    PcxStatus refused;
    return locate(name, refused, true).value_or("");
}

int16_t pcx_display_file(const char* name, int16_t x, int16_t y, int16_t page) {
    (void)page;  // one page on the CGA types
    const Machine& m = machine();
    uint8_t mode = m.bios[kBiosVideoMode];
    if (!m.graphics || (mode != 4 && mode != 5)) return result(PcxStatus::no_graphics);
    if (!name) return result(PcxStatus::no_file);
    PcxStatus refused;
    std::optional<std::string> path = locate(name, refused);
    if (!path) return result(refused);

    // Non-blocking, so that a FIFO put there since the lookup cannot hold the game up; only
    // files are read.
    int fd = open(path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        say("cannot read picture", *path, std::strerror(errno));
        return result(PcxStatus::no_file);
    }
    struct stat st;
    PcxStatus status = PcxStatus::not_regular;
    PcxPicture picture;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) status = read_picture(fd, st.st_size, picture);
    close(fd);
    if (status != PcxStatus::ok) say("picture", *path, trouble(status, picture));
    // A cut-short file still shows the lines that came before its end.
    if (status == PcxStatus::ok || status == PcxStatus::truncated) pcx_draw(picture, x, y);
    return result(status);
}

}  // namespace pc
