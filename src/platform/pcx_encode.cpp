#include "platform/pcx_encode.h"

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

// One plane line: runs of up to 63 equal bytes; a single byte below C0h stands for itself.
void encode_line(std::vector<uint8_t>& out, const std::vector<uint8_t>& line) {
    for (size_t i = 0; i < line.size();) {
        size_t n = 1;
        while (i + n < line.size() && n < 63 && line[i + n] == line[i]) ++n;
        if (n > 1 || line[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | n));
        out.push_back(line[i]);
        i += n;
    }
}

// Plane p of row y packed into bytes_per_line bytes.
std::vector<uint8_t> plane_line(const PcxImage& im, int y, int p, int bytes_per_line) {
    std::vector<uint8_t> line(bytes_per_line, 0);
    const int bpp = im.bits_per_pixel;
    for (int x = 0; x < im.width; ++x) {
        uint32_t v = im.pixels[static_cast<size_t>(y) * im.width + x];
        if (bpp == 8) {
            int shift = im.planes == 3 ? 16 - 8 * p : 0;
            line[x] = static_cast<uint8_t>(v >> shift);
        } else {
            uint32_t bits = bpp == 1 ? (v >> p) & 1 : v & ((1u << bpp) - 1);
            int bit = x * bpp;
            line[bit / 8] |= static_cast<uint8_t>(bits << (8 - bpp - bit % 8));
        }
    }
    return line;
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
    for (int y = 0; y < im.height; ++y)
        for (int p = 0; p < im.planes; ++p) encode_line(out, plane_line(im, y, p, bytes_per_line));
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
