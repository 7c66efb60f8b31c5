// How the window's picture is drawn: software rasterisers are told from graphics cards by their
// GL renderer string, and a window without a graphics card scales on the CPU.
#include "host/sdl/sdl_present.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/shared/screen_frame.h"
#include "platform/machine.h"

namespace {

TEST(SdlPresent, SoftwareRasterisersAreToldByTheirGlRendererString) {
    struct Case {
        const char* gl_renderer;
        bool software;
    };
    for (Case c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
                   Case{"Software Rasterizer", true}, Case{"Mesa X11 swrast", true},
                   Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                   Case{"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49)", false},
                   Case{"NVIDIA GeForce GTX 1080/PCIe/SSE2", false}, Case{"", false}}) {
        EXPECT_EQ(host::is_software_rasteriser(c.gl_renderer), c.software) << c.gl_renderer;
    }
}

TEST(SdlPresent, SoftwareRendererScalesOnTheCpuAndClearsTheBorders) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 900, 480, 0);
    ASSERT_TRUE(window) << SDL_GetError();
    std::string error;
    auto p = host::SdlPresenter::open(window, false, false, error);
    ASSERT_TRUE(p) << error;
    EXPECT_TRUE(p->scales_on_cpu());
    EXPECT_EQ(p->description(), "software");
    host::Frame f;
    f.width = 320;
    f.height = 200;
    f.xrgb.assign(320 * 200, 0xAAAAAAu);
    // Something in the borders from before, which the picture must not leave behind.
    SDL_SetRenderDrawColor(SDL_GetRenderer(window), 255, 255, 255, 255);
    SDL_RenderClear(SDL_GetRenderer(window));
    p->draw(f, true);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(p->read_pixels(px, w, h)) << SDL_GetError();
    SDL_Rect r = p->screen_rect();
    EXPECT_EQ(r.w, 640);
    EXPECT_EQ(r.x, 130);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            wrong +=
                (px[static_cast<size_t>(y) * w + x] & 0xFFFFFF) != (inside ? 0xAAAAAAu : 0x000000u);
        }
    EXPECT_EQ(wrong, 0);
    // The same picture again is not scaled anew, and still shows.
    f.xrgb.assign(320 * 200, 0x00AAAAu);
    p->draw(f, false);
    ASSERT_TRUE(p->read_pixels(px, w, h));
    EXPECT_EQ(px[static_cast<size_t>(240) * w + 450] & 0xFFFFFF, 0xAAAAAAu);
    p.reset();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
