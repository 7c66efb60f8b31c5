// What the emulated adapter shows, as 32-bit XRGB pixels for the window's texture: 320x200 in
// the palette in force in graphics mode, the 80x25 text screen in the 8x8 font (640x200) in
// text mode. Also the window's F12 screenshot. Used by the window host and the screen dumps; no
// SDL here.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/host_calls.h"

namespace host {

// How a frame's pixels hold their colour: 0x00RRGGBB for the window, or as a canvas' ImageData
// holds it, red, green, blue and an opaque alpha byte in memory (0xFFBBGGRR), for the page.
enum class PixelOrder { xrgb, canvas };

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> xrgb;  // width * height, 0x00RRGGBB unless made in canvas order
};

class FrameSource {
  public:
    explicit FrameSource(PixelOrder order = PixelOrder::xrgb) : order_(order) {}

    // True when what the adapter shows differs from the last frame made (or none was made).
    bool changed() const;

    // Converts what the adapter shows now into the frame and remembers it.
    const Frame& make();

    const Frame& frame() const { return frame_; }

  private:
    PixelOrder order_;
    Frame frame_;
    bool made_ = false;
    bool graphics_ = false;
    uint8_t mode_control_ = 0, color_select_ = 0;
    uint8_t vram_[pc::kVramSize] = {};
    uint16_t text_[pc::kTextCols * pc::kTextRows] = {};
};

// The 80x25 text screen of cells (character low, attribute high) in the 8x8 font: what text
// mode shows, and the window's own questions before the game runs.
void text_frame(Frame& frame, std::span<const uint16_t, pc::kTextCols * pc::kTextRows> cells,
                PixelOrder order = PixelOrder::xrgb);

// Converts what the adapter shows now into frame. The window's picture and the screen dumps
// both come from here, so a dump shows what the window shows.
void convert_screen(Frame& frame, PixelOrder order = PixelOrder::xrgb);

// The frame's pixels as 8-bit R, G, B bytes, row after row (for PNG files).
std::vector<uint8_t> rgb_bytes(const std::vector<uint32_t>& xrgb);

// The frame scaled to width x height by nearest pixel (1600x1200 gives 4:3 for both modes).
std::vector<uint32_t> scale_nearest(const Frame& frame, int width, int height);

// The first korvane-NNNN.png (0001..9999) that does not exist in directory dir; empty when
// all are taken.
std::string next_screenshot_name(const std::string& dir = ".");

}  // namespace host
