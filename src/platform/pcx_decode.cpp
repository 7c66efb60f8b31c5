#include "platform/pcx_decode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/machine.h"

namespace pc {
namespace {

uint16_t word_at(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

uint32_t rgb_at(const uint8_t* p) {
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

// Bytes of one plane line that hold `columns` pixels.
size_t line_bytes(int columns, int bits_per_pixel) {
    return (static_cast<size_t>(columns) * bits_per_pixel + 7) / 8;
}

// The run-length stream: a byte with its top two bits set repeats the next byte (its low six
// bits) times, 0 times included; any other byte stands for itself. Runs go on across line ends.
// The coded bytes come a piece at a time from the source; a run lands in one go, and the bytes
// that stand for themselves are copied straight from the piece.
class RunReader {
  public:
    explicit RunReader(const PcxSource& source) : source_(source) {}

    // Puts the next n bytes at out, or passes over them when out is null (the padding past the
    // width); false when the data ends first.
    bool read(uint8_t* out, size_t n) {
        while (n > 0) {
            if (left_ == 0) {
                take_literals(out, n);
                if (n == 0) break;
                uint8_t code;
                if (!byte(code)) return false;
                if ((code & 0xC0) == 0xC0) {
                    if (!byte(value_)) return false;
                    left_ = code & 0x3F;
                    continue;
                }
                left_ = 1;
                value_ = code;
            }
            size_t run = std::min<size_t>(left_, n);
            if (out) {
                std::memset(out, value_, run);
                out += run;
            }
            left_ -= static_cast<int>(run);
            n -= run;
        }
        return true;
    }

  private:
    // The bytes below C0h at the front of the piece, up to n of them.
    void take_literals(uint8_t*& out, size_t& n) {
        const uint8_t* p = p_;
        size_t count = 0;
        while (count < n && p + count != end_ && (p[count] & 0xC0) != 0xC0) ++count;
        if (out && count > 0) {
            std::memcpy(out, p, count);
            out += count;
        }
        p_ = p + count;
        n -= count;
    }

    bool byte(uint8_t& out) {
        if (p_ == end_) {
            std::span<const uint8_t> piece = source_();
            if (piece.empty()) return false;
            p_ = piece.data();
            end_ = p_ + piece.size();
        }
        out = *p_++;
        return true;
    }

    const PcxSource& source_;
    const uint8_t* p_ = nullptr;
    const uint8_t* end_ = nullptr;
    int left_ = 0;
    uint8_t value_ = 0;
};

// The colour of each value a pixel of a paletted picture can hold: the header's 16 (repeated
// for values past 15), the trailer's 256, or the standard 16-colour set for the versions that
// carry no palette.
using Colours = std::array<uint32_t, 256>;
Colours colours_of(const PcxHeader& h, std::span<const uint8_t> trailer) {
    Colours colours;
    if (pcx_has_trailer_layout(h) && trailer.size() == kPcxTrailerSize &&
        trailer[0] == kPcxTrailerMark) {
        for (int i = 0; i < 256; ++i) colours[i] = rgb_at(&trailer[1 + 3 * i]);
        return colours;
    }
    bool no_palette = h.version == 0 || h.version == 3;
    for (int i = 0; i < 16; ++i) colours[i] = no_palette ? text_rgb(i) : rgb_at(&h.colormap[3 * i]);
    if (h.bits_per_pixel == 1 && h.planes == 1 && (no_palette || colours[0] == colours[1])) {
        // A two-colour picture without two colours of its own: black and white.
        colours[0] = 0x000000;
        colours[1] = 0xFFFFFF;
    }
    for (int i = 16; i < 256; ++i) colours[i] = colours[i % 16];
    return colours;
}

// Each byte of a one-bit plane line spread to eight bytes of 0 or 1, the first pixel lowest.
constexpr std::array<uint64_t, 256> kSpreadBits = [] {
    std::array<uint64_t, 256> spread{};
    for (int b = 0; b < 256; ++b)
        for (int k = 0; k < 8; ++k) spread[b] |= uint64_t((b >> (7 - k)) & 1) << (8 * k);
    return spread;
}();

// Room for a line's pixels and the unused ones of its last byte.
constexpr int kLinePixels = kScreenW + 8;

// The pixels of one decoded line (plane lines of `stride` bytes one after another, stride the
// bytes that hold the pixels shown) into out: colour indices for the screen's own layout,
// colours for every other. A whole byte is unpacked at a time, so out may get a few pixels past
// the last.
void line_pixels(const PcxHeader& h, const uint8_t* line, size_t stride, const Colours& colours,
                 uint32_t* out) {
    switch (h.bits_per_pixel) {
        case 1:
            for (size_t i = 0; i < stride; ++i, out += 8) {
                uint64_t index = 0;  // a byte for each of the eight pixels
                for (int p = 0; p < h.planes; ++p) index |= kSpreadBits[line[p * stride + i]] << p;
                for (int k = 0; k < 8; ++k) out[k] = colours[(index >> (8 * k)) & 0xFF];
            }
            return;
        case 2:
            for (size_t i = 0; i < stride; ++i, out += 4) {
                const uint8_t b = line[i];
                out[0] = b >> 6;
                out[1] = (b >> 4) & 3u;
                out[2] = (b >> 2) & 3u;
                out[3] = b & 3u;
            }
            return;
        case 4:
            for (size_t i = 0; i < stride; ++i, out += 2) {
                out[0] = colours[line[i] >> 4];
                out[1] = colours[line[i] & 15u];
            }
            return;
        default:
            if (h.planes == 3) {
                const uint8_t* green = line + stride;
                const uint8_t* blue = line + 2 * stride;
                for (size_t x = 0; x < stride; ++x)
                    out[x] = (uint32_t{line[x]} << 16) | (uint32_t{green[x]} << 8) | blue[x];
                return;
            }
            for (size_t x = 0; x < stride; ++x) out[x] = colours[line[x]];
    }
}

}  // namespace

bool pcx_parse_header(std::span<const uint8_t> b, PcxHeader& h) {
    if (b.size() < kPcxHeaderSize) return false;
    h.manufacturer = b[0];
    h.version = b[1];
    h.encoding = b[2];
    h.bits_per_pixel = b[3];
    h.xmin = word_at(b, 4);
    h.ymin = word_at(b, 6);
    h.xmax = word_at(b, 8);
    h.ymax = word_at(b, 10);
    h.hdpi = word_at(b, 12);
    h.vdpi = word_at(b, 14);
    std::copy_n(&b[16], 48, h.colormap);
    h.planes = b[65];
    h.bytes_per_line = word_at(b, 66);
    h.palette_info = word_at(b, 68);
    h.hscreen = word_at(b, 70);
    h.vscreen = word_at(b, 72);
    return true;
}

bool pcx_has_trailer_layout(const PcxHeader& h) {
    return h.bits_per_pixel == 8 && h.planes == 1;
}

PcxStatus pcx_check_header(const PcxHeader& h) {
    if (h.manufacturer != 0x0A) return PcxStatus::not_pcx;
    if (h.version == 1 || h.version > 5) return PcxStatus::bad_version;
    if (h.encoding != 1) return PcxStatus::bad_encoding;
    int bpp = h.bits_per_pixel, planes = h.planes;
    bool known = (bpp == 1 && planes >= 1 && planes <= 4) || (bpp == 2 && planes == 1) ||
                 (bpp == 4 && planes == 1) || (bpp == 8 && (planes == 1 || planes == 3));
    if (!known) return PcxStatus::bad_layout;
    if (h.xmax < h.xmin || h.ymax < h.ymin) return PcxStatus::bad_window;
    if (h.bytes_per_line < line_bytes(h.width(), bpp)) return PcxStatus::bad_line_size;
    return PcxStatus::ok;
}

size_t pcx_data_limit(const PcxHeader& h) {
    return 2 * size_t{h.bytes_per_line} * h.planes * kScreenH;
}

PcxStatus pcx_decode(std::span<const uint8_t> head, std::span<const uint8_t> trailer,
                     PcxPicture& picture) {
    picture = PcxPicture{};
    PcxHeader h;
    if (!pcx_parse_header(head, h)) return PcxStatus::short_header;
    if (PcxStatus s = pcx_check_header(h); s != PcxStatus::ok) return s;
    std::span<const uint8_t> data = head.subspan(kPcxHeaderSize);
    data = data.first(std::min(data.size(), pcx_data_limit(h)));
    PcxSource whole = [&data] { return std::exchange(data, {}); };
    return pcx_decode_lines(h, trailer, whole, picture);
}

PcxStatus pcx_decode_lines(const PcxHeader& h, std::span<const uint8_t> trailer,
                           const PcxSource& source, PcxPicture& picture) {
    picture = PcxPicture{};
    const int width = std::min(h.width(), kScreenW);
    const int rows = std::min(h.height(), kScreenH);
    const size_t keep = line_bytes(width, h.bits_per_pixel);  // bytes of a plane line shown
    const size_t padding = h.bytes_per_line - keep;           // skipped, past the width

    picture.width = width;
    picture.native = h.bits_per_pixel == 2 && h.planes == 1;
    Colours colours{};
    if (!picture.native && !(h.bits_per_pixel == 8 && h.planes == 3))
        colours = colours_of(h, trailer);
    picture.pixels.reserve(static_cast<size_t>(width) * rows);

    RunReader runs(source);
    std::vector<uint8_t> line(keep * h.planes);
    uint32_t row[kLinePixels];
    for (int y = 0; y < rows; ++y) {
        for (int p = 0; p < h.planes; ++p) {
            if (!runs.read(line.data() + p * keep, keep) || !runs.read(nullptr, padding))
                return PcxStatus::truncated;
        }
        line_pixels(h, line.data(), keep, colours, row);
        picture.pixels.insert(picture.pixels.end(), row, row + width);
        picture.height = y + 1;
    }
    return PcxStatus::ok;
}

PcxStatus pcx_decode_file_bytes(std::span<const uint8_t> file, PcxPicture& picture) {
    PcxHeader h;
    std::span<const uint8_t> trailer;
    if (pcx_parse_header(file, h) && pcx_has_trailer_layout(h) &&
        file.size() >= kPcxHeaderSize + kPcxTrailerSize) {
        trailer = file.last(kPcxTrailerSize);
        if (trailer[0] == kPcxTrailerMark) file = file.first(file.size() - kPcxTrailerSize);
    }
    return pcx_decode(file, trailer, picture);
}

uint8_t pcx_nearest_colour(uint32_t rgb, const uint32_t palette[4]) {
    auto channel = [](uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    uint8_t best = 0;
    int best_d = 0;
    for (int i = 0; i < 4; ++i) {
        int d = 0;
        for (int shift : {16, 8, 0}) {
            int e = channel(rgb, shift) - channel(palette[i], shift);
            d += e * e;
        }
        if (i == 0 || d < best_d) {
            best = static_cast<uint8_t>(i);
            best_d = d;
        }
    }
    return best;
}

void pcx_draw(const PcxPicture& picture, int x, int y) {
    uint32_t pal[4];
    for (int i = 0; i < 4; ++i) pal[i] = palette_rgb(i);
    // The nearest colours of the colours met so far, one for each slot: a picture uses few.
    constexpr int kRemembered = 256;
    uint32_t seen_rgb[kRemembered];
    uint8_t seen_index[kRemembered];
    std::fill_n(seen_rgb, kRemembered, 0);
    std::fill_n(seen_index, kRemembered, pcx_nearest_colour(0, pal));
    // Only the columns that land on the screen are looked at.
    const int first = std::clamp(-x, 0, picture.width);
    const int last = std::clamp(kScreenW - x, first, picture.width);
    for (int row = 0; row < picture.height; ++row) {
        if (y + row < 0 || y + row >= kScreenH) continue;
        const uint32_t* from = picture.pixels.data() + static_cast<size_t>(row) * picture.width;
        uint8_t* line = machine().vram + vram_offset(0, y + row);
        uint8_t bits = 0, mask = 0;
        for (int col = first; col < last; ++col) {
            uint32_t v = from[col];
            uint8_t index;
            if (picture.native) {
                index = static_cast<uint8_t>(v & 3);
            } else {
                const uint32_t slot = (v * 0x9E3779B1u) >> 24;
                if (seen_rgb[slot] != v) {
                    seen_rgb[slot] = v;
                    seen_index[slot] = pcx_nearest_colour(v, pal);
                }
                index = seen_index[slot];
            }
            // Four pixels share a byte: it is stored once they are in, or at the row's end.
            const int at = x + col;
            const int shift = 6 - 2 * (at & 3);
            bits = static_cast<uint8_t>(bits | (index << shift));
            mask = static_cast<uint8_t>(mask | (3 << shift));
            if ((at & 3) == 3 || col == last - 1) {
                uint8_t& b = line[at >> 2];
                b = static_cast<uint8_t>((b & ~mask) | bits);
                bits = 0;
                mask = 0;
            }
        }
    }
}

}  // namespace pc
