/*
 * Carries out the game's drawing calls on a simulated machine's video memory, four 2-bit pixels to
 * a byte, and charges each call's cost to the machine's clock model. The viewport, colours and
 * styles live in the machine's graphics state: the setters change it, and the drawing calls read
 * it and add the viewport's corner to their coordinates. Lines and text go pixel by pixel through
 * a clipping plot, while bars and images write masked bytes straight into the memory. A mode must
 * be set first, by initgraph or setgraphmode, which also puts the state back to its defaults.
 */
#include "platform/graphics.h"

#include <algorithm>
#include <cstdlib>

#include "platform/font8x8.h"
#include "platform/machine.h"
#include "platform/timing.h"

namespace pc {
namespace {

constexpr int kNotDetected = -2;
constexpr int kFileNotFound = -3;
constexpr int kInvalidMode = -10;
constexpr int kOrPut = 2;
constexpr int kNotPut = 4;  // the image inverted

// Mode-control and colour-select values the BIOS sets for CGA modes C0..C3 (BIOS mode 4).
constexpr uint8_t kModeControl = 0x2A;
constexpr uint8_t kColorSelect[4] = {0x10, 0x30, 0x00, 0x20};

GraphicsState& gs() {
    return machine().gfx;
}

// The raw writes in bar and putimage do not pass through here for each pixel, so those two limit
// their ranges themselves.
bool on_screen(int x, int y) {
    return x >= 0 && x < kScreenW && y >= 0 && y < kScreenH;
}

// Writes one pixel at absolute screen coordinates, inside the viewport when it clips.
void plot(int x, int y, uint8_t color) {
    // The screen test comes first and holds even with clipping off, when a viewport-relative
    // position may lie anywhere. The viewport's right and bottom edges belong to it, hence the
    // strict comparisons.
    const GraphicsState& g = gs();
    if (!on_screen(x, y)) return;
    if (g.vp_clip && (x < g.vp_left || x > g.vp_right || y < g.vp_top || y > g.vp_bottom)) return;
    write_pixel(x, y, color);
}

// Rounds up to whole bytes of four pixels: 8 pixels take 2 bytes, 9 take 3. getimage, putimage and
// imagesize must all use this, or saved images would be read with the wrong row length.
int bytes_per_row(int width) {
    return (width + 3) / 4;
}

void reset_defaults(int16_t mode) {
    GraphicsState& g = gs();
    // The whole state is replaced, so a mode change also drops the viewport, colours, styles and
    // position set before it. The two fields below must be set after this.
    g = GraphicsState{};
    g.initialised = true;
    g.mode = mode;
}

// The mode also indexes kColorSelect, so the range here must match that table's four entries. The
// 4 that detectgraph reports for a CGA is refused.
bool valid_mode(int mode) {
    return mode >= 0 && mode <= 3;  // C0..C3; the 640-wide mode is not offered
}

}  // namespace

void detectgraph(int16_t* driver, int16_t* mode) {
    charge(timing::kSetting);
    // The highest mode each driver offers.
    Adapter a = machine().adapter;
    int16_t m = 0;
    switch (a) {
        case Adapter::cga:
            m = 4;
            break;
        case Adapter::mcga:
            m = 5;
            break;
        case Adapter::ega:
            m = 1;
            break;
        case Adapter::ega64:
            m = 1;
            break;
        case Adapter::egamono:
            m = 3;
            break;
        case Adapter::ibm8514:
            m = 1;
            break;
        case Adapter::hercules:
            m = 0;
            break;
        case Adapter::att400:
            m = 5;
            break;
        case Adapter::vga:
            m = 2;
            break;
        case Adapter::pc3270:
            m = 0;
            break;
        case Adapter::none:
            m = 0;
            break;
    }
    // Either pointer may be null, and then only the other result is stored.
    if (driver) *driver = static_cast<int16_t>(a);
    if (mode) *mode = m;
}

int registerfarbgidriver(const void*) {
    charge(timing::kSetting);
    return CGA;
}

void initgraph(int16_t* driver, int16_t* mode, const char*) {
    if (!driver || !mode) return;
    // Detection overwrites both the driver and the mode, so the checks below judge the detected
    // values. Failures are reported through *driver, with the screen left as it was.
    if (*driver == 0) detectgraph(driver, mode);  // automatic detection
    if (*driver == kNotDetected) return;
    // Only the CGA driver is built in and no driver file is ever read.
    if (*driver != CGA) {
        *driver = kFileNotFound;
        return;
    }
    if (!valid_mode(*mode)) {
        *driver = kInvalidMode;
        return;
    }
    setgraphmode(*mode);
}

void setgraphmode(int mode) {
    charge(timing::kModeSet);
    // A refused mode still costs the mode-set time, but the screen and the state stay unchanged.
    if (!valid_mode(mode)) return;
    charge(timing::kClearByte, kVramSize);
    enter_graphics_mode(kModeControl, kColorSelect[mode]);
    reset_defaults(static_cast<int16_t>(mode));
}

void closegraph() {
    charge(timing::kModeSet);
    enter_text_mode();
    gs().initialised = false;
}

void cleardevice() {
    charge(timing::kBar);
    charge(timing::kClearByte, kVramSize);
    for (auto& b : machine().vram) b = 0;
    gs().cp_x = 0;
    gs().cp_y = 0;
}

void setviewport(int left, int top, int right, int bottom, int clip) {
    charge(timing::kSetting);
    // A rectangle that is reversed or leaves the screen is ignored whole: the old viewport, clip
    // flag and current position all stay.
    if (left < 0 || top < 0 || right >= kScreenW || bottom >= kScreenH || left > right ||
        top > bottom)
        return;
    GraphicsState& g = gs();
    g.vp_left = static_cast<int16_t>(left);
    g.vp_top = static_cast<int16_t>(top);
    g.vp_right = static_cast<int16_t>(right);
    g.vp_bottom = static_cast<int16_t>(bottom);
    g.vp_clip = clip != 0;
    g.cp_x = 0;
    g.cp_y = 0;
}

void clearviewport() {
    GraphicsState& g = gs();
    const int rows = g.vp_bottom - g.vp_top + 1;
    charge(timing::kBar);
    charge(timing::kBarRow, rows);
    // Counts the video bytes a row touches, not its pixels: columns 3 to 4 straddle a byte
    // boundary and count as 2 bytes.
    charge(timing::kBarByte, rows * ((g.vp_right >> 2) - (g.vp_left >> 2) + 1));
    for (int y = g.vp_top; y <= g.vp_bottom; ++y)
        for (int x = g.vp_left; x <= g.vp_right; ++x) write_pixel(x, y, 0);
    g.cp_x = 0;
    g.cp_y = 0;
}

void setcolor(int color) {
    charge(timing::kSetting);
    gs().color = static_cast<uint8_t>(color & 3);
}

void setlinestyle(int style, unsigned pattern, int) {
    // Lines are one pixel wide whatever thickness is asked for.
    static constexpr uint16_t kPatterns[4] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};
    charge(timing::kSetting);
    GraphicsState& g = gs();
    if (style >= 0 && style <= 3) {
        g.line_pattern = kPatterns[style];
    } else if (style == 4) {
        g.line_pattern = static_cast<uint16_t>(pattern);
    } else {
        // An unknown style changes nothing, so the stored style and pattern stay a matching pair.
        return;
    }
    g.line_style = static_cast<int16_t>(style);
}

void line(int x1, int y1, int x2, int y2) {
    charge(timing::kLine);
    const GraphicsState& g = gs();
    int ax = g.vp_left + x1, ay = g.vp_top + y1;
    int bx = g.vp_left + x2, by = g.vp_top + y2;
    // A line with either end off the screen is dropped whole, not cut. One that leaves only the
    // viewport is cut by plot, pixel by pixel.
    if (!on_screen(ax, ay) || !on_screen(bx, by)) return;
    // The pattern runs from the end with the smaller x; a vertical line from its second end.
    if (ax > bx || ax == bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    int dx = std::abs(bx - ax), sx = ax < bx ? 1 : -1;
    int dy = -std::abs(by - ay), sy = ay < by ? 1 : -1;
    // Integer error stepping, with dx positive and dy negative. From (0,0) to (4,2), dx = 4, dy =
    // -2 and err = 2, which visits (0,0), (1,1), (2,1), (3,2) and (4,2). Both tests below must use
    // the e2 taken before err changes.
    int err = dx + dy;
    uint16_t pattern = g.line_pattern;
    uint8_t color = g.color;
    int steps = 0, plots = 0;
    for (int i = 0;; ++i) {
        // The highest bit is the first pixel, and the pattern repeats every 16 steps. The index
        // counts steps along the line, gaps included.
        if (pattern & (0x8000u >> (i & 15))) {
            plot(ax, ay, color);
            ++plots;
        }
        if (ax == bx && ay == by) {
            steps = i + 1;
            break;
        }
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            ax += sx;
        }
        if (e2 <= dx) {
            err += dx;
            ay += sy;
        }
    }
    // Every step is charged, but a plot only where the pattern has a bit, even if clipping then
    // hides the pixel.
    charge(timing::kLineStep, steps);
    charge(timing::kLinePlot, plots);
}

// Each side is a line of its own, so its pattern starts afresh, and a side that leaves the screen
// is dropped without the others.
void rectangle(int left, int top, int right, int bottom) {
    line(left, top, right, top);
    line(left, bottom, right, bottom);
    line(left, top, left, bottom);
    line(right, top, right, bottom);
}

void setfillstyle(int pattern, int color) {
    charge(timing::kSetting);
    GraphicsState& g = gs();
    g.fill_style = static_cast<int16_t>(pattern);
    g.fill_color = static_cast<uint8_t>(color & 3);
}

void bar(int left, int top, int right, int bottom) {
    charge(timing::kBar);
    const GraphicsState& g = gs();
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // The empty fill paints the background; every other fill is drawn solid.
    uint8_t color = g.fill_style == 0 ? 0 : g.fill_color;
    int x0 = std::max(g.vp_left + left, 0), x1 = std::min(g.vp_left + right, kScreenW - 1);
    int y0 = std::max(g.vp_top + top, 0), y1 = std::min(g.vp_top + bottom, kScreenH - 1);
    // The limits were already cut to the screen above, so the viewport can only narrow them
    // further.
    if (g.vp_clip) {
        x0 = std::max<int>(x0, g.vp_left);
        x1 = std::min<int>(x1, g.vp_right);
        y0 = std::max<int>(y0, g.vp_top);
        y1 = std::min<int>(y1, g.vp_bottom);
    }
    if (x0 > x1) return;
    // Repeats the 2-bit colour in all four pixels of a byte: colour 2 gives 0xAA.
    uint8_t fill = static_cast<uint8_t>(color * 0x55);
    int first = x0 >> 2, last = x1 >> 2;
    // With no rows left the count would be zero or negative, so nothing is charged, and the loop
    // below does not run.
    if (y1 >= y0) {
        charge(timing::kBarRow, y1 - y0 + 1);
        charge(timing::kBarByte, (y1 - y0 + 1) * (last - first + 1));
    }
    for (int y = y0; y <= y1; ++y) {
        // The offset is asked for on every row because CGA memory interleaves even and odd rows,
        // so no fixed step leads from one to the next.
        uint8_t* row = machine().vram + vram_offset(0, y);
        for (int b = first; b <= last; ++b) {
            uint8_t mask = 0xFF;
            // The masks spare neighbours that share the edge bytes. For x 5 to 10, byte 1 gets
            // 0x3F and byte 2 gets 0xFC. When both edges fall in one byte, both masks apply to it.
            if (b == first) mask &= static_cast<uint8_t>(0xFF >> (2 * (x0 & 3)));
            if (b == last) mask &= static_cast<uint8_t>(0xFF << (6 - 2 * (x1 & 3)));
            row[b] = static_cast<uint8_t>((row[b] & ~mask) | (fill & mask));
        }
    }
}

void putimage(int x, int y, const uint8_t* image, int op) {
    charge(timing::kImage);
    if (!image) return;
    const GraphicsState& g = gs();
    // The header holds width and height less one, low byte first, as getimage writes them.
    int w = (image[0] | (image[1] << 8)) + 1;
    int h = (image[2] | (image[3] << 8)) + 1;
    int ax = g.vp_left + x, ay = g.vp_top + y;
    // An image that starts off the screen or passes its right edge is not drawn at all. The
    // viewport's clip flag plays no part here.
    if (!on_screen(ax, ay) || ax + w - 1 >= kScreenW) return;
    int rows = std::min(h, kScreenH - ay);  // cut at the bottom
    int stride = bytes_per_row(w);
    int shift = ax & 3;              // pixels the image stands right of a byte boundary
    // For 8 pixels at x = 5, shift is 1 and span is 3, one byte more than the image's own 2-byte
    // rows.
    int span = (shift + w + 3) / 4;  // video bytes each row touches
    const uint8_t* data = image + 4;
    charge(timing::kImageRow, rows);
    charge(timing::kImageByte, rows * span);
    for (int r = 0; r < rows; ++r) {
        const uint8_t* src = data + r * stride;
        uint8_t* dst = machine().vram + vram_offset(ax, ay + r);
        for (int i = 0; i < span; ++i) {
            // The image's pixels that fall in this video byte, moved into place.
            unsigned hi = i > 0 ? src[i - 1] : 0, lo = i < stride ? src[i] : 0;
            auto bits = static_cast<uint8_t>(((hi << 8) | lo) >> (2 * shift));
            uint8_t mask = 0xFF;
            if (i == 0) mask &= static_cast<uint8_t>(0xFF >> (2 * shift));
            int end = shift + w - 4 * i;  // pixels of this byte still inside the image
            // In that example the third byte has end = 1, so its mask is 0xC0 and only its
            // leftmost pixel changes.
            if (end < 4) mask &= static_cast<uint8_t>(0xFF << (8 - 2 * end));
            uint8_t out;
            switch (op) {
                case XOR_PUT:
                    out = dst[i] ^ bits;
                    break;
                case kOrPut:
                    out = dst[i] | bits;
                    break;
                case AND_PUT:
                    out = dst[i] & bits;
                    break;
                case kNotPut:
                    out = static_cast<uint8_t>(~bits);
                    break;
                default:
                    out = bits;
                    break;
            }
            // The operation worked on the whole byte, padding included; the mask keeps the
            // screen's pixels outside the image as they were.
            dst[i] = static_cast<uint8_t>((dst[i] & ~mask) | (out & mask));
        }
    }
}

void getimage(int left, int top, int right, int bottom, uint8_t* image) {
    charge(timing::kImage);
    if (!image) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const GraphicsState& g = gs();
    int w = right - left + 1, h = bottom - top + 1;
    image[0] = static_cast<uint8_t>((w - 1) & 0xFF);
    image[1] = static_cast<uint8_t>((w - 1) >> 8);
    image[2] = static_cast<uint8_t>((h - 1) & 0xFF);
    image[3] = static_cast<uint8_t>((h - 1) >> 8);
    int stride = bytes_per_row(w);
    uint8_t* data = image + 4;
    charge(timing::kImageRow, h);
    charge(timing::kImageByte, static_cast<int64_t>(h) * stride);
    for (int r = 0; r < h; ++r) {
        uint8_t* row = data + r * stride;
        // The pixels are ORed in below, so old buffer contents must go first. This also leaves the
        // padding after the last pixel zero.
        std::fill(row, row + stride, uint8_t{0});
        for (int c = 0; c < w; ++c) {
            uint8_t p = read_pixel(g.vp_left + left + c, g.vp_top + top + r);
            row[c >> 2] = static_cast<uint8_t>(row[c >> 2] | (p << (6 - 2 * (c & 3))));
        }
    }
}

unsigned imagesize(int left, int top, int right, int bottom) {
    charge(timing::kSetting);
    int w = std::abs(right - left) + 1, h = std::abs(bottom - top) + 1;
    // Four header bytes plus the packed rows: 10 by 5 pixels need 4 + 5 * 3 = 19 bytes. The
    // caller's buffer for getimage must be at least this large.
    return static_cast<unsigned>(4 + h * bytes_per_row(w));
}

int getpixel(int x, int y) {
    charge(timing::kGetpixel);
    const GraphicsState& g = gs();
    return read_pixel(g.vp_left + x, g.vp_top + y);
}

void outtextxy(int x, int y, const char* text) {
    charge(timing::kText);
    if (!text) return;
    const GraphicsState& g = gs();
    int ax = g.vp_left + x, ay = g.vp_top + y;
    for (const char* p = text; *p; ++p, ax += 8) {
        charge(timing::kTextChar);
        // A character is drawn only if its whole 8x8 cell is on the screen. A skipped one still
        // advances x, so text starting left of the screen shows its later characters in place.
        if (!on_screen(ax, ay) || !on_screen(ax + 7, ay + 7)) continue;
        charge(timing::kTextByte, (ax & 3) ? 8 * 3 : 8 * 2);  // 8 rows over 2 or 3 bytes
        uint8_t ch = static_cast<uint8_t>(*p);
        const uint8_t* glyph = font_glyph(ch == '0' ? 'O' : ch);  // the library's zero is an O
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (glyph[r] & (0x80 >> c)) plot(ax + c, ay + r, g.color);
    }
}

// The values are only stored: outtextxy draws the same 8x8 glyphs from left to right whatever is
// set here.
void settextstyle(int font, int direction, int size) {
    charge(timing::kSetting);
    GraphicsState& g = gs();
    g.text_font = static_cast<int16_t>(font);
    g.text_dir = static_cast<int16_t>(direction);
    g.text_size = static_cast<int16_t>(size);
}

}  // namespace pc
