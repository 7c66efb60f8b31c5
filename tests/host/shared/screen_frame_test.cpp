#include "host/shared/screen_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/host_calls.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "support/test_host.h"

namespace {

// The canvas' pixel as its bytes lie in memory: red, green, blue, alpha.
uint32_t canvas_pixel(uint32_t xrgb) {
    return 0xFF000000u | (xrgb & 0xFF) << 16 | (xrgb & 0xFF00) | (xrgb >> 16);
}

// The page's frame is the window's, pixel for pixel, only with its bytes in the canvas' order:
// every colour of the graphics palette, and the text screen's colours and glyphs.
TEST(ScreenFrame, CanvasOrderHoldsTheSameColours) {
    test::TestHost host;
    for (bool graphics : {true, false}) {
        SCOPED_TRACE(graphics);
        test::fresh_machine(host);
        if (graphics) {
            pc::enter_graphics_mode(0x2E, 0x00);
            for (int x = 0; x < 320; ++x) pc::write_pixel(x, 7, static_cast<uint8_t>(x % 4));
        } else {
            pc::textattr(0x1E);
            pc::clrscr();
            pc::cputs("CGA");
        }
        host::FrameSource window, page(host::PixelOrder::canvas);
        const host::Frame& w = window.make();
        const host::Frame& p = page.make();
        ASSERT_EQ(p.width, w.width);
        ASSERT_EQ(p.height, w.height);
        ASSERT_EQ(p.xrgb.size(), w.xrgb.size());
        int different = 0;
        for (size_t i = 0; i < w.xrgb.size(); ++i)
            different += p.xrgb[i] != canvas_pixel(w.xrgb[i]);
        EXPECT_EQ(different, 0);
        // In memory, red first and an opaque alpha last: the palette's red, the text's blue.
        uint8_t bytes[4];
        std::memcpy(bytes, &p.xrgb[graphics ? 7 * 320 + 2 : 639], 4);
        const uint8_t want[2][4] = {{0x00, 0x00, 0xAA, 0xFF}, {0xAA, 0x00, 0x00, 0xFF}};
        EXPECT_EQ(std::memcmp(bytes, want[graphics], 4), 0);
    }
}

}  // namespace
