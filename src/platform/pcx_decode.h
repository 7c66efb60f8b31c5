// PCX pictures read as the published format lays them out: a 128-byte header, run-length coded
// scan lines and, for 256-colour pictures, a palette at the end of the file. Used by the picture
// toolkit (picture.cpp), the tests and the fuzz target.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace pc {

constexpr int kPcxHeaderSize = 128;
constexpr int kPcxTrailerSize = 769;  // 0Ch, then 256 RGB triples
constexpr uint8_t kPcxTrailerMark = 0x0C;

// The toolkit's results: 0 when the picture was shown, a negative code otherwise.
enum class PcxStatus : int16_t {
    ok = 0,
    no_file = -1,         // not found, or it cannot be opened or read
    not_regular = -2,     // a directory, a FIFO, a device
    no_graphics = -3,     // the screen is not in the 320x200 four-colour mode
    bad_type = -4,        // display type outside 0..9
    short_header = -5,    // fewer than 128 bytes
    not_pcx = -6,         // first byte is not 0Ah
    bad_version = -7,     // not 0, 2, 3, 4 or 5
    bad_encoding = -8,    // not 1 (run-length)
    bad_layout = -9,      // bits per pixel and planes not one of the published layouts
    bad_window = -10,     // Xmax < Xmin or Ymax < Ymin
    bad_line_size = -11,  // bytes per line smaller than the width needs
    truncated = -12,      // data ends early: the complete lines before the end are kept
};

struct PcxHeader {
    uint8_t manufacturer = 0;
    uint8_t version = 0;
    uint8_t encoding = 0;
    uint8_t bits_per_pixel = 0;
    uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    uint16_t hdpi = 0, vdpi = 0;
    uint8_t colormap[48] = {};  // 16 RGB triples
    uint8_t planes = 0;
    uint16_t bytes_per_line = 0;
    uint16_t palette_info = 0;
    uint16_t hscreen = 0, vscreen = 0;

    int width() const { return xmax - xmin + 1; }
    int height() const { return ymax - ymin + 1; }
};

// Reads the header fields from the first 128 bytes; false when there are fewer.
bool pcx_parse_header(std::span<const uint8_t> bytes, PcxHeader& header);
// Whether the header describes a picture this reader can show (ok, or why not).
PcxStatus pcx_check_header(const PcxHeader& header);
// True for 8 bits x 1 plane: the only layout with a palette at the end of the file.
bool pcx_has_trailer_layout(const PcxHeader& header);
// The most data bytes (after the header) that 200 lines of this layout can take, every byte
// coded as a run of one: reading stops there, whatever the file's size.
size_t pcx_data_limit(const PcxHeader& header);

// Where the coded lines come from, a piece at a time: the next bytes, empty at the end. The
// bytes stay valid until the next call.
using PcxSource = std::function<std::span<const uint8_t>()>;

// A decoded picture, cut to the screen: at most 320 x 200, its first pixel at index 0.
struct PcxPicture {
    int width = 0;
    int height = 0;                // complete lines decoded
    bool native = false;           // 2 bits x 1 plane: pixels are the screen's colour indices 0..3
    std::vector<uint32_t> pixels;  // row-major; colour index (native) or 0xRRGGBB
};

// Decodes a picture from its first bytes (header and data; more than needed is fine) and the
// last 769 bytes of the file (empty when the file is shorter; used only when they start with
// 0Ch and the layout is 8 bits x 1 plane).
PcxStatus pcx_decode(std::span<const uint8_t> head, std::span<const uint8_t> trailer,
                     PcxPicture& picture);
// Decodes the lines of a picture whose header passed pcx_check_header, reading from source only
// until the lines shown are complete (the caller keeps it within pcx_data_limit).
PcxStatus pcx_decode_lines(const PcxHeader& header, std::span<const uint8_t> trailer,
                           const PcxSource& source, PcxPicture& picture);
// Decodes a whole file held in memory.
PcxStatus pcx_decode_file_bytes(std::span<const uint8_t> file, PcxPicture& picture);

// The index 0..3 of the palette colour nearest to rgb (squared distance; ties to the lower).
uint8_t pcx_nearest_colour(uint32_t rgb, const uint32_t palette[4]);

// Puts a decoded picture into video memory with its top-left at (x, y), cut at the screen's
// edges (the picture is cut to its top-left 320x200 first); pictures that are not native go to
// the nearest colour of the palette in force.
void pcx_draw(const PcxPicture& picture, int x, int y);

}  // namespace pc
