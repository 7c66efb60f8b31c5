#include "platform/picture.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"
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

// The pictures are looked for in the current directory, then in the data directories.
std::optional<std::string> locate(const char* name) {
    if (std::strchr(name, '/')) return std::string(name);
    if (auto here = find_in(".", name)) return here;
    for (const std::string& dir : data_dirs())
        if (auto there = find_in(dir, name)) return there;
    return std::nullopt;
}

// Reads up to n bytes at offset; fewer at the end of the file.
std::vector<uint8_t> read_at(int fd, off_t offset, size_t n) {
    std::vector<uint8_t> buf(n);
    size_t got = 0;
    while (got < n) {
        ssize_t r = pread(fd, buf.data() + got, n - got, offset + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    buf.resize(got);
    return buf;
}

// Reads only what the shown part of the picture can need, and the palette at the end.
PcxStatus read_picture(int fd, off_t size, PcxPicture& picture) {
    std::vector<uint8_t> head = read_at(fd, 0, kPcxHeaderSize);
    PcxHeader h;
    if (!pcx_parse_header(head, h)) return PcxStatus::short_header;
    if (PcxStatus s = pcx_check_header(h); s != PcxStatus::ok) return s;

    std::vector<uint8_t> trailer;
    off_t data_end = size;
    if (pcx_has_trailer_layout(h) && size >= kPcxHeaderSize + kPcxTrailerSize) {
        trailer = read_at(fd, size - kPcxTrailerSize, kPcxTrailerSize);
        if (trailer.size() == kPcxTrailerSize && trailer[0] == kPcxTrailerMark)
            data_end = size - kPcxTrailerSize;
    }
    size_t want = static_cast<size_t>(data_end - kPcxHeaderSize);
    if (want > pcx_data_limit(h)) want = pcx_data_limit(h);
    std::vector<uint8_t> data = read_at(fd, kPcxHeaderSize, want);
    head.insert(head.end(), data.begin(), data.end());
    return pcx_decode(head, trailer, picture);
}

}  // namespace

int16_t pcx_set_display(int16_t type) {
    return type >= 0 && type <= 9 ? 0 : result(PcxStatus::bad_type);
}

int16_t pcx_display_file(const char* name, int16_t x, int16_t y, int16_t page) {
    (void)page;  // one page on the CGA types
    const Machine& m = machine();
    uint8_t mode = m.bios[kBiosVideoMode];
    if (!m.graphics || (mode != 4 && mode != 5)) return result(PcxStatus::no_graphics);
    if (!name) return result(PcxStatus::no_file);
    std::optional<std::string> path = locate(name);
    if (!path) return result(PcxStatus::no_file);

    // Non-blocking, so that a FIFO of that name cannot hold the game up; only files are read.
    int fd = open(path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return result(PcxStatus::no_file);
    struct stat st;
    PcxStatus status = PcxStatus::not_regular;
    PcxPicture picture;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) status = read_picture(fd, st.st_size, picture);
    close(fd);
    // A cut-short file still shows the lines that came before its end.
    if (status == PcxStatus::ok || status == PcxStatus::truncated) pcx_draw(picture, x, y);
    return result(status);
}

}  // namespace pc
