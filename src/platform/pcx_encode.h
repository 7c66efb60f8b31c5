// Writes PCX pictures in the published format (version 5, run-length coded). Used by the
// generator of the title and victory pictures (tools/) and by the tests.
#pragma once
#include <cstdint>
#include <vector>

namespace pc {

// A picture to write, in any of the published layouts: 1 bit x 1..4 planes, 2 bits x 1,
// 4 bits x 1, 8 bits x 1 (palette at the end of the file) and 8 bits x 3 (red, green, blue).
struct PcxImage {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 2;
    int planes = 1;
    std::vector<uint32_t> pixels;   // row-major: palette index, or 0xRRGGBB for 8 bits x 3
    std::vector<uint32_t> palette;  // 0xRRGGBB: the first 16 go in the header, 256 in the trailer
};

// The file's bytes. Lines are padded to an even byte count; runs stop at the end of each plane
// line, as the format asks of writers.
std::vector<uint8_t> pcx_encode(const PcxImage& image);

// The whole screen as it stands: 320x200, 2 bits x 1 plane, the palette in force in the header.
PcxImage pcx_screen_image();

}  // namespace pc
