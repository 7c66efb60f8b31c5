#include "platform/pcx_encode.h"

#include <cstring>

#include "platform/machine.h"

namespace pc {
namespace {

void put_word(std::vector<uint8_t>& out, size_t at, int value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void put_rgb(std::vector<uint8_t>& out, size_t at, uint32_t rgb) {
    out[at] = static_cast<uint8_t>(rgb >> 16);
    out[at + 1] = static_cast<uint8_t>(rgb >> 8);
    out[at + 2] = static_cast<uint8_t>(rgb);
}

// One plane line onto the end of out: runs of up to 63 equal bytes; a single byte below C0h
// stands for itself.
void encode_line(std::vector<uint8_t>& out, const std::vector<uint8_t>& line) {
    size_t at = out.size();
    out.resize(at + 2 * line.size());  // the most a line can take: every byte a run of one
    uint8_t* o = out.data() + at;
    const uint8_t* p = line.data();
    const uint8_t* end = p + line.size();
    while (p != end) {
        const uint8_t value = *p;
        const uint8_t* run = p + 1;
        while (run != end && run - p < 63 && *run == value) ++run;
        size_t n = static_cast<size_t>(run - p);
        if (n > 1 || value >= 0xC0) *o++ = static_cast<uint8_t>(0xC0 | n);
        *o++ = value;
        p = run;
    }
    out.resize(static_cast<size_t>(o - out.data()));
}

// Plane p of row y packed into line (bytes_per_line bytes, the padding zero).
void plane_line(const PcxImage& im, int y, int p, std::vector<uint8_t>& line) {
    std::memset(line.data(), 0, line.size());
    const uint32_t* row = im.pixels.data() + static_cast<size_t>(y) * im.width;
    const uint32_t* row_end = row + im.width;
    uint8_t* out = line.data();
    const int bpp = im.bits_per_pixel;
    if (bpp == 8) {
        const int shift = im.planes == 3 ? 16 - 8 * p : 0;
        for (; row != row_end; ++row) *out++ = static_cast<uint8_t>(*row >> shift);
        return;
    }
    // Pixels gathered into a byte before it is stored: 8, 4 or 2 of them.
    const uint32_t mask = (1u << bpp) - 1;
    uint32_t byte = 0;
    int filled = 0;
    for (; row != row_end; ++row) {
        uint32_t bits = bpp == 1 ? (*row >> p) & 1 : *row & mask;
        byte = (byte << bpp) | bits;
        filled += bpp;
        if (filled == 8) {
            *out++ = static_cast<uint8_t>(byte);
            byte = 0;
            filled = 0;
        }
    }
    if (filled > 0) *out = static_cast<uint8_t>(byte << (8 - filled));
}

}  // namespace

std::vector<uint8_t> pcx_encode(const PcxImage& im) {
    int bytes_per_line = (im.width * im.bits_per_pixel + 7) / 8;
    bytes_per_line += bytes_per_line & 1;
    std::vector<uint8_t> out(128, 0);
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = static_cast<uint8_t>(im.bits_per_pixel);
    put_word(out, 8, im.width - 1);
    put_word(out, 10, im.height - 1);
    put_word(out, 12, 320);
    put_word(out, 14, 200);
    for (size_t i = 0; i < 16 && i < im.palette.size(); ++i)
        put_rgb(out, 16 + 3 * i, im.palette[i]);
    out[65] = static_cast<uint8_t>(im.planes);
    put_word(out, 66, bytes_per_line);
    put_word(out, 68, 1);  // colour
    put_word(out, 70, 320);
    put_word(out, 72, 200);
    // Room for the worst case at once: every byte a run of one, and the palette.
    out.reserve(128 + 2 * static_cast<size_t>(bytes_per_line) * im.planes * im.height + 769);
    std::vector<uint8_t> line(bytes_per_line);  // one buffer for every plane line
    for (int y = 0; y < im.height; ++y) {
        for (int p = 0; p < im.planes; ++p) {
            plane_line(im, y, p, line);
            encode_line(out, line);
        }
    }
    if (im.bits_per_pixel == 8 && im.planes == 1) {
        size_t at = out.size();
        out.resize(at + 769, 0);
        out[at] = 0x0C;
        for (size_t i = 0; i < 256 && i < im.palette.size(); ++i)
            put_rgb(out, at + 1 + 3 * i, im.palette[i]);
    }
    return out;
}

PcxImage pcx_screen_image() {
    PcxImage im;
    im.width = kScreenW;
    im.height = kScreenH;
    im.bits_per_pixel = 2;
    im.planes = 1;
    for (int i = 0; i < 4; ++i) im.palette.push_back(palette_rgb(i));
    im.pixels.reserve(kScreenW * kScreenH);
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x) im.pixels.push_back(read_pixel(x, y));
    return im;
}

}  // namespace pc
