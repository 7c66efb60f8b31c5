/*
 * Draws with filled bars and lines on the emulated screen, so the pictures are built from font
 * glyphs and image records by plain pixel blocks. Headings go from framed_heading through
 * title_text to big_text, which turns each set glyph bit into one bar. Colour, fill style and line
 * style are shared library state that these functions set and do not restore, so a caller sets its
 * own before drawing on.
 */
#include "art.h"

#include <cstring>

#include "platform/font8x8.h"
#include "platform/graphics.h"
#include "platform/machine.h"

namespace art {

int text_width(const char* text, int scale) {
    return static_cast<int>(std::strlen(text)) * 8 * scale;
}

void big_text(int x, int y, const char* text, int scale, int color) {
    pc::setfillstyle(pc::SOLID_FILL, color);
    for (const char* p = text; *p; ++p, x += 8 * scale) {
        // The shift widens each row by one pixel to the right, 0x18 becoming 0x1C; a bit pushed
        // past the right edge is lost, so a glyph stays in its cell.
        const uint8_t* glyph = pc::font_glyph(static_cast<uint8_t>(*p));
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if ((glyph[r] | glyph[r] >> 1) & (0x80 >> c))  // bold: each stroke widened
                    pc::bar(x + c * scale, y + r * scale, x + c * scale + scale - 1,
                            y + r * scale + scale - 1);
    }
}

void title_text(int x, int y, const char* text, int scale, int face, int shadow, int outline) {
    // Half a font pixel, but at least one screen pixel: scale 4 gives 2, scale 1 gives 1.
    const int d = scale / 2 > 0 ? scale / 2 : 1;
    // The outline: the shadow and the face drawn one pixel off in every direction.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            big_text(x + dx, y + dy, text, scale, outline);
            big_text(x + d + dx, y + d + dy, text, scale, outline);
        }
    // Shadow and face come after both outlines, which would otherwise paint over them; the face is
    // last and covers the shadow where they overlap.
    big_text(x + d, y + d, text, scale, shadow);
    big_text(x, y, text, scale, face);
}

void framed_heading(const char* heading) {
    pc::cleardevice();
    pc::setlinestyle(pc::SOLID_LINE, 0, 1);
    pc::setcolor(2);
    pc::rectangle(0, 0, 319, 199);
    pc::rectangle(2, 2, 317, 197);
    title_text((320 - text_width(heading, 4)) / 2, 12, heading, 4, 3, 2, 0);
}

void scaled_image(const uint8_t* image, int x, int y, int scale) {
    int w = (image[0] | (image[1] << 8)) + 1;
    int h = (image[2] | (image[3] << 8)) + 1;
    int row_bytes = (w + 3) / 4;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // Four pixels share a byte, the leftmost in the top two bits: c = 5 reads the row's
            // second byte, shifted by 4.
            int v = (image[4 + r * row_bytes + c / 4] >> (6 - 2 * (c % 4))) & 3;
            if (v == 0) continue;
            pc::setfillstyle(pc::SOLID_FILL, v);
            pc::bar(x + c * scale, y + r * scale, x + c * scale + scale - 1,
                    y + r * scale + scale - 1);
        }
}

int jag(int x, int range) {
    // Unsigned arithmetic wraps by definition, so the same x gives the same value on each run;
    // range must be above zero.
    uint32_t h = static_cast<uint32_t>(x) * 2654435761u;
    h ^= h >> 15;
    return static_cast<int>(h % static_cast<uint32_t>(range));
}

void cave(int left, int right, int top, int bottom, int (*ceiling)(int), int (*floor)(int)) {
    pc::setcolor(1);
    pc::setlinestyle(pc::SOLID_LINE, 0, 1);
    for (int x = left; x <= right; ++x) {
        int c = ceiling(x), f = floor(x);
        // A ceiling above the band or a floor below it leaves that column without rock there,
        // instead of a line drawn backwards.
        if (c >= top) pc::line(x, top, x, c);
        if (f <= bottom) pc::line(x, f, x, bottom);
    }
}

}  // namespace art
