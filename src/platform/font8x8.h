// The project's own 8x8 bitmap font: printable ASCII. Used by outtextxy and by hosts that show
// the text screen. Row 0 first; bit 7 is the leftmost pixel.
#pragma once
#include <cstdint>

namespace pc {

// The 8 rows of the glyph for character ch; a blank glyph for anything unprintable.
const uint8_t* font_glyph(uint8_t ch);

}  // namespace pc
