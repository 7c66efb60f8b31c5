// libFuzzer target: any bytes as a PCX file. Decoded in memory and checked, then shown by the
// picture toolkit from a file of those bytes, which must answer and draw exactly the same. Never
// a read or write out of bounds, a hang, or more than the screen's worth of pixels.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "platform/machine.h"
#include "platform/pcx_decode.h"
#include "platform/picture.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

int picture_file() {
    static int fd = memfd_create("korvane_pcx_fuzz", 0);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pc::PcxPicture picture;
    pc::PcxStatus status = pc::pcx_decode_file_bytes(std::span(data, size), picture);
    bool keeps = status == pc::PcxStatus::ok || status == pc::PcxStatus::truncated;
    check(keeps || (picture.height == 0 && picture.pixels.empty()));
    check(picture.width <= pc::kScreenW && picture.height <= pc::kScreenH);
    check(picture.pixels.size() == static_cast<size_t>(picture.width) * picture.height);
    if (picture.native) {
        for (uint32_t v : picture.pixels) check(v <= 3);
    }

    // Placed off the top-left as well, so that the cut at every edge is exercised.
    int16_t x = size > 0 ? static_cast<int16_t>(static_cast<int8_t>(data[size - 1]) * 3) : 0;
    int16_t y = size > 1 ? static_cast<int16_t>(static_cast<int8_t>(data[size - 2]) * 2) : 0;
    pc::reset_machine();
    pc::enter_graphics_mode(0x2E, 0x00);
    pc::pcx_draw(picture, x, y);
    uint8_t drawn[pc::kVramSize];
    std::memcpy(drawn, pc::machine().vram, sizeof drawn);

    int fd = picture_file();
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    std::memset(pc::machine().vram, 0, pc::kVramSize);
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    check(pc::pcx_display_file(path.c_str(), x, y, 0) == static_cast<int16_t>(status));
    check(std::memcmp(drawn, pc::machine().vram, sizeof drawn) == 0);
    return 0;
}
