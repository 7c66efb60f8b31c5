// How the window's picture is drawn: software rasterisers are told from graphics cards by their
// GL renderer string, and a window without a graphics card scales on the CPU.
#include "host/sdl/sdl_present.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/sdl/sharp_scale.h"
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

// Without a graphics card the picture goes straight into the window's surface, and after a change
// only the rows that changed are drawn and sent: the window must show the same as a whole
// drawing of the new picture, and every window row that differs must be among those sent.
TEST(SdlPresent, WithoutARendererOnlyChangedRowsAreDrawnAndSent) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("SDL_RENDER_DRIVER");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // 1000x800: the picture is 1000x750 at y 25, so rows and columns blend at boundaries.
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 1000, 800, 0);
    ASSERT_TRUE(window) << SDL_GetError();
    std::string error;
    auto p = host::SdlPresenter::open(window, false, false, error);
    ASSERT_TRUE(p) << error;
    ASSERT_TRUE(p->on_window_surface()) << p->description();
    EXPECT_TRUE(p->scales_on_cpu());
    SDL_Rect r = p->screen_rect();
    ASSERT_EQ(r.w, 1000);
    ASSERT_EQ(r.y, 25);
    // The window as a whole drawing of f shows it: black borders, the scaled picture inside.
    auto expected = [&](const host::Frame& f) {
        std::vector<uint32_t> inside(static_cast<size_t>(r.w) * r.h), px(1000 * 800, 0);
        host::SharpScaler().scale(f.xrgb.data(), f.width, f.height, inside.data(), r.w, r.h, r.w);
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x)
                px[static_cast<size_t>(y + r.y) * 1000 + x + r.x] =
                    inside[static_cast<size_t>(y) * r.w + x];
        return px;
    };
    auto shown = [&] {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(p->read_pixels(px, w, h));
        EXPECT_EQ(w * h, 1000 * 800);
        return px;
    };
    auto sent = [&](int y) {
        for (const SDL_Rect& c : p->changed_rows())
            if (y >= c.y && y < c.y + c.h && c.x <= r.x && c.x + c.w >= r.x + r.w) return true;
        return false;
    };
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_FillRect(surface, nullptr, 0xFFFFFF);  // what was there before must not stay
    host::Frame a;
    a.width = 320;
    a.height = 200;
    for (int i = 0; i < 320 * 200; ++i)
        a.xrgb.push_back(static_cast<uint32_t>(i * 2654435761u) >> 8);
    p->draw(a, true);
    p->show();
    EXPECT_TRUE(shown() == expected(a));

    host::Frame b = a;  // rows apart, two together, and the first and last
    for (int y : {0, 57, 58, 120, 199})
        for (int x = 0; x < 320; ++x) b.xrgb[static_cast<size_t>(y) * 320 + x] ^= 0x808080u;
    std::vector<uint32_t> before = shown(), after = expected(b);
    p->draw(b, true);
    EXPECT_TRUE(shown() == after);
    int unsent = 0, sent_rows = 0;
    for (int y = 0; y < 800; ++y) {
        bool differs = !std::equal(before.begin() + y * 1000, before.begin() + (y + 1) * 1000,
                                   after.begin() + y * 1000);
        unsent += differs && !sent(y);
        sent_rows += sent(y);
    }
    EXPECT_EQ(unsent, 0);
    EXPECT_LT(sent_rows, r.h / 2);
    p->show();

    // The same picture again draws nothing; a window that lost its contents gets all of it.
    p->draw(b, false);
    EXPECT_TRUE(p->changed_rows().empty());
    SDL_FillRect(surface, nullptr, 0xFFFFFF);
    p->draw(b, false, true);
    EXPECT_TRUE(shown() == after);
    p->show();
    // Another size of picture (the text screen) is drawn whole.
    host::Frame text;
    text.width = 640;
    text.height = 200;
    text.xrgb.assign(640 * 200, 0xAA0000u);
    p->draw(text, true);
    EXPECT_TRUE(shown() == expected(text));
    p.reset();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
