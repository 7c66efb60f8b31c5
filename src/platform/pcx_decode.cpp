#include "platform/pcx_decode.h"

#include <algorithm>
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
// The coded bytes come a piece at a time from the source.
class RunReader {
  public:
    explicit RunReader(const PcxSource& source) : source_(source) {}

    bool next(uint8_t& out) {
        while (left_ == 0) {
            uint8_t code;
            if (!byte(code)) return false;
            if ((code & 0xC0) == 0xC0) {
                if (!byte(value_)) return false;
                left_ = code & 0x3F;
            } else {
                left_ = 1;
                value_ = code;
            }
        }
        --left_;
        out = value_;
        return true;
    }

  private:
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

// The colours of a paletted picture: the header's 16, the trailer's 256, or the standard
// 16-colour set for the versions that carry no palette.
std::vector<uint32_t> palette_of(const PcxHeader& h, std::span<const uint8_t> trailer) {
    std::vector<uint32_t> pal;
    if (pcx_has_trailer_layout(h) && trailer.size() == kPcxTrailerSize &&
        trailer[0] == kPcxTrailerMark) {
        for (int i = 0; i < 256; ++i) pal.push_back(rgb_at(&trailer[1 + 3 * i]));
        return pal;
    }
    bool no_palette = h.version == 0 || h.version == 3;
    for (int i = 0; i < 16; ++i)
        pal.push_back(no_palette ? text_rgb(i) : rgb_at(&h.colormap[3 * i]));
    if (h.bits_per_pixel == 1 && h.planes == 1 && (no_palette || pal[0] == pal[1])) {
        pal[0] = 0x000000;  // a two-colour picture without two colours of its own: black and white
        pal[1] = 0xFFFFFF;
    }
    return pal;
}

// The value of pixel x of one decoded line: plane lines of `stride` bytes one after another.
uint32_t pixel_value(const PcxHeader& h, const uint8_t* line, size_t stride, int x) {
    switch (h.bits_per_pixel) {
        case 1: {
            uint32_t index = 0;
            for (int p = 0; p < h.planes; ++p)
                index |= ((line[p * stride + x / 8] >> (7 - x % 8)) & 1u) << p;
            return index;
        }
        case 2:
            return (line[x / 4] >> (6 - 2 * (x % 4))) & 3u;
        case 4:
            return (line[x / 2] >> (x % 2 ? 0 : 4)) & 15u;
        default:
            if (h.planes == 3)
                return (uint32_t{line[x]} << 16) | (uint32_t{line[stride + x]} << 8) |
                       line[2 * stride + x];
            return line[x];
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

    picture.width = width;
    picture.native = h.bits_per_pixel == 2 && h.planes == 1;
    std::vector<uint32_t> pal;
    if (!picture.native && !(h.bits_per_pixel == 8 && h.planes == 3)) pal = palette_of(h, trailer);
    picture.pixels.reserve(static_cast<size_t>(width) * rows);

    RunReader runs(source);
    std::vector<uint8_t> line(keep * h.planes);
    for (int y = 0; y < rows; ++y) {
        for (int p = 0; p < h.planes; ++p) {
            for (size_t i = 0; i < h.bytes_per_line; ++i) {
                uint8_t byte;
                if (!runs.next(byte)) return PcxStatus::truncated;
                if (i < keep) line[p * keep + i] = byte;  // padding past the width is skipped
            }
        }
        for (int x = 0; x < width; ++x) {
            uint32_t v = pixel_value(h, line.data(), keep, x);
            if (!pal.empty()) v = pal[v % pal.size()];
            picture.pixels.push_back(v);
        }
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
    uint32_t last_rgb = 0;
    uint8_t last_index = pcx_nearest_colour(0, pal);
    for (int row = 0; row < picture.height; ++row) {
        if (y + row < 0 || y + row >= kScreenH) continue;
        for (int col = 0; col < picture.width; ++col) {
            uint32_t v = picture.pixels[static_cast<size_t>(row) * picture.width + col];
            if (picture.native) {
                write_pixel(x + col, y + row, static_cast<uint8_t>(v & 3));
                continue;
            }
            if (v != last_rgb) {
                last_rgb = v;
                last_index = pcx_nearest_colour(v, pal);
            }
            write_pixel(x + col, y + row, last_index);
        }
    }
}

}  // namespace pc
