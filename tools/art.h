// Drawing helpers for the title and victory pictures, on top of the graphics library and the
// game's own images. Called by title_picture.cpp and victory_picture.cpp.
#pragma once
#include <cstdint>

namespace art {

// Width in pixels of text in the 8x8 font with every font pixel scale x scale.
int text_width(const char* text, int scale);
// Text in the 8x8 font, every font pixel a scale x scale block of colour.
void big_text(int x, int y, const char* text, int scale, int color);
// Big text with a face, a shadow one block down and right, and a one-pixel outline around both.
void title_text(int x, int y, const char* text, int scale, int face, int shadow, int outline);
// A cleared screen in a double frame of colour 2 with heading in big title text centred at the
// top: how both pictures begin.
void framed_heading(const char* heading);
// An image record with every pixel a scale x scale block; its colour-0 pixels are left alone.
void scaled_image(const uint8_t* image, int x, int y, int scale);
// Rock in colour 1 from the top of the band down to the ceiling line, and from the floor line to
// the band's bottom, column by column between left and right, as the game draws its cave.
// ceiling(x) and floor(x) give the lines.
void cave(int left, int right, int top, int bottom, int (*ceiling)(int), int (*floor)(int));
// A small deterministic jitter 0..range-1 for column x.
int jag(int x, int range);

}  // namespace art
