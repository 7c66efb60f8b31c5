// What a test sees on the emulated screen: text drawn in the 8x8 font, image records and blank
// areas, read back pixel by pixel. Used by the game's tests (an end-to-end test loads a video
// memory dump into the machine first).
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/font8x8.h"
#include "platform/machine.h"

namespace test {

// The cells from (x, y) show exactly the glyphs of text in colour, on colour 0.
inline bool text_at(int x, int y, const char* text, int colour) {
    for (int i = 0; text[i]; ++i) {
        auto ch = static_cast<uint8_t>(text[i] == '0' ? 'O' : text[i]);  // the font's zero is O
        const uint8_t* glyph = pc::font_glyph(ch);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (pc::read_pixel(x + 8 * i + c, y + r) != ((glyph[r] & (0x80 >> c)) ? colour : 0))
                    return false;
    }
    return true;
}

// Pixel (col, row) of an image record.
inline int image_pixel(const uint8_t* img, int col, int row) {
    int w = (img[0] | img[1] << 8) + 1;
    uint8_t b = img[4 + row * ((w + 3) / 4) + col / 4];
    return (b >> (6 - 2 * (col % 4))) & 3;
}

// Every pixel of the image record exactly at (x, y).
inline bool picture_at(int x, int y, const uint8_t* img) {
    int w = (img[0] | img[1] << 8) + 1, h = (img[2] | img[3] << 8) + 1;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            if (pc::read_pixel(x + c, y + r) != image_pixel(img, c, r)) return false;
    return true;
}

// Every pixel from (x0, y0) to (x1, y1), both included, in colour 0.
inline bool area_blank(int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (pc::read_pixel(x, y) != 0) return false;
    return true;
}

// A 16384-byte video memory dump (--dump-screen, --shot with .bin) into the machine's memory;
// false when it is not one.
inline bool load_vram_dump(const std::string& bytes) {
    if (bytes.size() != sizeof pc::machine().vram) return false;
    std::memcpy(pc::machine().vram, bytes.data(), bytes.size());
    return true;
}

}  // namespace test
