/*
 * Turns the adapter's current screen state into 32-bit pixels. convert_screen takes the graphics
 * or the text path by the mode in force, and each path sizes the frame itself. FrameSource keeps
 * copies of the memory and registers behind its last frame, so changed() can tell whether a new
 * conversion is needed; make() alone renews those copies. rgb_bytes and scale_nearest work on
 * finished frames and never look at the adapter.
 */
#include "host/shared/screen_frame.h"

#include <cstring>

#include "platform/host_calls.h"

namespace host {

namespace {

// Canvas order swaps red and blue and sets the alpha byte: 0x00112233 becomes 0xFF332211.
uint32_t in_order(uint32_t xrgb, PixelOrder order) {
    if (order == PixelOrder::xrgb) return xrgb;
    return 0xFF000000u | (xrgb & 0xFF) << 16 | (xrgb & 0xFF00) | (xrgb >> 16 & 0xFF);
}

// Four pixels of one video memory byte, leftmost in the top bits.
void expand_byte(uint8_t b, const uint32_t palette[4], uint32_t* out) {
    // Each pixel is a two-bit palette index: 0x1B (00 01 10 11) gives colours 0, 1, 2, 3 from left
    // to right.
    out[0] = palette[(b >> 6) & 3];
    out[1] = palette[(b >> 4) & 3];
    out[2] = palette[(b >> 2) & 3];
    out[3] = palette[b & 3];
}

void make_graphics(Frame& f, const pc::ScreenView& m, PixelOrder order) {
    f.width = pc::kScreenW;
    f.height = pc::kScreenH;
    f.xrgb.resize(static_cast<size_t>(f.width) * f.height);
    uint32_t palette[4];
    // The four colours are put in the target order once per frame, which leaves only lookups for
    // the pixels.
    for (int i = 0; i < 4; ++i) palette[i] = in_order(pc::palette_rgb(i), order);
    for (int y = 0; y < pc::kScreenH; ++y) {
        // Even lines lie in the first bank and odd lines in the second: y = 5 reads row 2 of the
        // second bank, 160 bytes into it.
        const uint8_t* line =
            m.vram.data() + (y & 1) * pc::kBankSize + (y >> 1) * (pc::kScreenW / 4);
        uint32_t* out = f.xrgb.data() + static_cast<size_t>(y) * f.width;
        for (int bx = 0; bx < pc::kScreenW / 4; ++bx) expand_byte(line[bx], palette, out + bx * 4);
    }
}

}  // namespace

void text_frame(Frame& f, std::span<const uint16_t, pc::kTextCols * pc::kTextRows> cells,
                PixelOrder order) {
    f.width = pc::kTextCols * 8;
    f.height = pc::kTextRows * 8;
    f.xrgb.resize(static_cast<size_t>(f.width) * f.height);
    for (int row = 0; row < pc::kTextRows; ++row) {
        for (int col = 0; col < pc::kTextCols; ++col) {
            // A cell of 0x1F41 is glyph 0x41 in colour 15 on background 1.
            uint16_t cell = cells[row * pc::kTextCols + col];
            uint8_t attr = static_cast<uint8_t>(cell >> 8);
            uint32_t fg = in_order(pc::text_rgb(attr & 15), order);
            // Bit 7 blinks, as the CGA starts.
            uint32_t bg = in_order(pc::text_rgb((attr >> 4) & 7), order);
            const uint8_t* glyph = pc::font_glyph(static_cast<uint8_t>(cell & 0xFF));
            for (int gy = 0; gy < 8; ++gy) {
                uint32_t* out =
                    f.xrgb.data() + static_cast<size_t>(row * 8 + gy) * f.width + col * 8;
                for (int gx = 0; gx < 8; ++gx) out[gx] = (glyph[gy] & (0x80 >> gx)) ? fg : bg;
            }
        }
    }
}

bool FrameSource::changed() const {
    const pc::ScreenView m = pc::screen();
    if (!made_ || m.graphics != graphics_) return true;
    // Only what the current mode shows is compared: text cells are ignored in graphics mode, video
    // memory and both registers in text mode.
    if (m.graphics)
        return m.mode_control != mode_control_ || m.color_select != color_select_ ||
               std::memcmp(m.vram.data(), vram_, sizeof vram_) != 0;
    return std::memcmp(m.text.data(), text_, sizeof text_) != 0;
}

const Frame& FrameSource::make() {
    const pc::ScreenView m = pc::screen();
    made_ = true;
    graphics_ = m.graphics;
    mode_control_ = m.mode_control;
    color_select_ = m.color_select;
    // Both memories are copied whatever the mode.
    std::memcpy(vram_, m.vram.data(), sizeof vram_);
    std::memcpy(text_, m.text.data(), sizeof text_);
    convert_screen(frame_, order_);
    return frame_;
}

void convert_screen(Frame& frame, PixelOrder order) {
    const pc::ScreenView m = pc::screen();
    if (m.graphics)
        make_graphics(frame, m, order);
    else
        text_frame(frame, m.text, order);
}

std::vector<uint8_t> rgb_bytes(const std::vector<uint32_t>& xrgb) {
    std::vector<uint8_t> rgb(xrgb.size() * 3);
    for (size_t i = 0; i < xrgb.size(); ++i) {
        // Expects xrgb order; pixels in canvas order would come out with red and blue exchanged.
        rgb[i * 3] = static_cast<uint8_t>(xrgb[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(xrgb[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(xrgb[i]);
    }
    return rgb;
}

std::vector<uint32_t> scale_nearest(const Frame& frame, int width, int height) {
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    // An empty frame has no pixel to sample, so the result stays all zero at the size asked for.
    if (frame.width <= 0 || frame.height <= 0) return out;
    for (int y = 0; y < height; ++y) {
        // The product is taken in 64 bits and rounded down, so sy stays below frame.height: from
        // 200 rows to 1200, y = 7 reads row 1.
        int sy = static_cast<int>(static_cast<int64_t>(y) * frame.height / height);
        for (int x = 0; x < width; ++x) {
            int sx = static_cast<int>(static_cast<int64_t>(x) * frame.width / width);
            out[static_cast<size_t>(y) * width + x] =
                frame.xrgb[static_cast<size_t>(sy) * frame.width + sx];
        }
    }
    return out;
}

}  // namespace host
