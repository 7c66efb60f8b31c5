/*
 * Chooses once, when the window opens, how frames will be drawn, then fits and draws each one that
 * way. A null renderer_ means the window's surface; otherwise cpu_ decides whether the sharp
 * scaling is done into a streaming texture of the fitted size or by the renderer through a second
 * texture. A draw has to come before its show: on the surface it leaves changed rows and a
 * redraw-all flag, which the show sends and resets. Textures and the copy of the shown frame
 * outlive a draw, so each path first checks that their sizes still match.
 */
#include "host/sdl/sdl_present.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/host_calls.h"

namespace host {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // glGetString's name for the rasteriser

// A graphics card shows up as a DRM node or as the NVIDIA driver's own device. Without one, any
// GL is a software rasteriser, and loading it only costs memory and start-up time.
bool gpu_present() {
#ifdef __linux__
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidiactl", ec)) return true;
    // The error code keeps a missing /dev/dri from throwing: the iterator then starts at its end
    // and the loop is skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
    }
    return false;
#else
    return true;
#endif
}

// The GL renderer string of an OpenGL renderer's context; empty for other renderers.
std::string gl_renderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return "";
    if (std::string(info.name).rfind("opengl", 0) != 0) return "";
    using GetString = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* s = get ? get(kGlRenderer) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "";
}

// The window's own surface, or SDL's software renderer drawing straight into it: without the
// hint SDL puts that surface on a GL texture, which is what both are chosen to avoid.
void native_surface() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

SDL_Renderer* software_renderer(SDL_Window* window) {
    native_surface();
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// Whether the window's surface takes the frame's pixels as they are (0x00RRGGBB in 32 bits).
bool surface_fits(SDL_Window* window) {
    native_surface();
    SDL_Surface* s = SDL_GetWindowSurface(window);
    // draw_on_surface writes and read_pixels reads 32-bit values with no conversion, so another
    // format is turned down here.
    return s && s->format->format == SDL_PIXELFORMAT_RGB888;
}

// Source rows closer than this are redrawn as one band: one update of the display, not many.
constexpr int kBandGap = 8;

}  // namespace

bool is_software_rasteriser(const std::string& gl_renderer) {
    std::string s = gl_renderer;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (s.find(name) != std::string::npos) return true;
    return false;
}

std::unique_ptr<SdlPresenter> SdlPresenter::open(SDL_Window* window, bool no_aspect,
                                                 bool integer_scale, std::string& error) {
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    SDL_Renderer* renderer = nullptr;
    // A named driver that cannot be made falls through to the software renderer further down, not
    // to the surface. An empty name counts as none.
    if (named && *named) {
        renderer = SDL_strcasecmp(named, "software") == 0 ? software_renderer(window)
                                                          : SDL_CreateRenderer(window, -1, 0);
    } else if (gpu_present()) {
        // No vsync: a present must never hold up the game's delays; presents are paced by the
        // window host.
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        // Only a live context can tell what does its drawing, so the renderer is made first and
        // destroyed again if it is a rasteriser. It has to go before the surface is asked for, as
        // SDL does not allow both on one window.
        if (renderer && is_software_rasteriser(gl_renderer(renderer))) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
    }
    if (!renderer && !(named && *named) && surface_fits(window))
        return std::unique_ptr<SdlPresenter>(
            new SdlPresenter(window, nullptr, true, "window surface", no_aspect, integer_scale));
    if (!renderer) renderer = software_renderer(window);
    if (!renderer) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::string gl = gl_renderer(renderer);
    // Without render targets draw_on_gpu could not build its whole-multiple texture, so a card
    // lacking them gets the CPU scaling too.
    bool cpu = (info.flags & SDL_RENDERER_SOFTWARE) || is_software_rasteriser(gl) ||
               !SDL_RenderTargetSupported(renderer);
    std::string description = info.name ? info.name : "?";
    if (!gl.empty()) description += ": " + gl;
    return std::unique_ptr<SdlPresenter>(
        new SdlPresenter(window, renderer, cpu, description, no_aspect, integer_scale));
}

SdlPresenter::SdlPresenter(SDL_Window* window, SDL_Renderer* renderer, bool cpu,
                           std::string description, bool no_aspect, bool integer_scale)
    : window_(window),
      renderer_(renderer),
      cpu_(cpu),
      description_(std::move(description)),
      no_aspect_(no_aspect),
      integer_scale_(integer_scale) {}

// Textures go before their renderer, which would free them itself and leave these pointers
// dangling. The window is not owned and has to outlive this object.
SdlPresenter::~SdlPresenter() {
    if (scaled_) SDL_DestroyTexture(scaled_);
    if (picture_) SDL_DestroyTexture(picture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

SDL_Rect SdlPresenter::screen_rect() const {
    int ww = 0, wh = 0;
    if (renderer_) {
        SDL_GetRendererOutputSize(renderer_, &ww, &wh);
    } else if (SDL_Surface* s = SDL_GetWindowSurface(window_)) {
        ww = s->w;
        wh = s->h;
    }
    return fit(ww, wh);
}

SDL_Rect SdlPresenter::fit(int ww, int wh) const {
    int lw = pc::kScreenW, lh = no_aspect_ ? 200 : 240;
    int w, h;
    // With 240 lines in a window 700 high, width permitting, n is 2, the height 480 and the
    // margins 110 rows each; the fractional branch would fill all 700. A window smaller than one
    // multiple takes that branch, as n would be 0.
    if (integer_scale_ && ww >= lw && wh >= lh) {
        int n = std::min(ww / lw, wh / lh);
        w = lw * n;
        h = lh * n;
    } else {
        double s = std::min(static_cast<double>(ww) / lw, static_cast<double>(wh) / lh);
        w = std::max(1, static_cast<int>(std::lround(lw * s)));
        h = std::max(1, static_cast<int>(std::lround(lh * s)));
    }
    return SDL_Rect{(ww - w) / 2, (wh - h) / 2, w, h};
}

SDL_Texture* SdlPresenter::remake(SDL_Texture* old, int access, int w, int h, SDL_ScaleMode mode) {
    if (old) SDL_DestroyTexture(old);
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, access, w, h);
    if (t) {
        SDL_SetTextureScaleMode(t, mode);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    }
    return t;
}

// fresh matters only to the CPU texture path and whole only to the surface path; the GPU path
// uploads and draws everything each time.
void SdlPresenter::draw(const Frame& frame, bool fresh, bool whole) {
    if (!renderer_) {
        draw_on_surface(frame, whole);
        return;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_Rect r = screen_rect();
    if (cpu_)
        draw_on_cpu(frame, fresh, r);
    else
        draw_on_gpu(frame, r);
}

void SdlPresenter::show() {
    if (renderer_) {
        SDL_RenderPresent(renderer_);
        return;
    }
    if (show_all_)
        SDL_UpdateWindowSurface(window_);
    else if (!changed_.empty())
        SDL_UpdateWindowSurfaceRects(window_, changed_.data(), static_cast<int>(changed_.size()));
    // Rows changed by a draw that no show followed, as in read_window, stay pending until here, so
    // the display misses none of them.
    changed_.clear();
    show_all_ = false;
}

// Only what differs from the frame the surface holds is scaled and later sent: in play most of
// the screen stands still between two pictures.
void SdlPresenter::draw_on_surface(const Frame& frame, bool whole) {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s || frame.width <= 0 || frame.height <= 0) return;
    SDL_Rect r = fit(s->w, s->h);
    // shown_surface_ is only compared, never followed. It starts null, so the first draw is a full
    // one; the check for equal frame sizes keeps the row comparison below within shown_.
    bool moved = s != shown_surface_ || !SDL_RectEquals(&r, &shown_rect_) ||
                 frame.width != shown_.width || frame.height != shown_.height;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    auto* base = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                             static_cast<ptrdiff_t>(r.y) * s->pitch) +
                 r.x;
    int pitch = s->pitch / 4;
    // first and last are frame rows, last excluded; y0 and y1 come back counted from the picture's
    // top, so r.y is added to place them in the window.
    auto redraw = [&](int first, int last) {
        int y0 = 0, y1 = 0;
        scaler_.scale_rows(frame.xrgb.data(), frame.width, frame.height, base, r.w, r.h, pitch,
                           first, last, y0, y1);
        if (y1 > y0) changed_.push_back(SDL_Rect{r.x, r.y + y0, r.w, y1 - y0});
    };
    if (whole || moved) {
        // Top and bottom run the full width, the sides only the picture's height. A 640x480
        // picture at (180, 110) in 1000x700 leaves 1000x110 above and below and 180x480 on each
        // side.
        SDL_Rect borders[4] = {{0, 0, s->w, r.y},
                               {0, r.y + r.h, s->w, s->h - r.y - r.h},
                               {0, r.y, r.x, r.h},
                               {r.x + r.w, r.y, s->w - r.x - r.w, r.h}};
        for (const SDL_Rect& b : borders)
            if (b.w > 0 && b.h > 0) SDL_FillRect(s, &b, 0);
        changed_.clear();
        redraw(0, frame.height);
        show_all_ = true;
        shown_ = frame;
        shown_surface_ = s;
        shown_rect_ = r;
    } else {
        size_t row = static_cast<size_t>(frame.width) * sizeof(uint32_t);
        auto differs = [&](int y) {
            size_t at = static_cast<size_t>(y) * frame.width;
            return std::memcmp(&frame.xrgb[at], &shown_.xrgb[at], row) != 0;
        };
        for (int y = 0; y < frame.height;) {
            if (!differs(y)) {
                ++y;
                continue;
            }
            int last = y + 1, gap = 0;  // one past the band's last changed row
            // Changed rows 10 and 18 have 7 equal rows between them and become one band,
            // redraw(10, 19). With 10 and 19 the gap reaches 8, the search stops and row 19 starts
            // a band of its own.
            for (int z = last; z < frame.height && gap < kBandGap; ++z) {
                if (differs(z)) {
                    last = z + 1;
                    gap = 0;
                } else {
                    ++gap;
                }
            }
            redraw(y, last);
            // Rows outside the bands already match, so copying just the bands leaves shown_ equal
            // to the whole frame for the next draw.
            std::memcpy(&shown_.xrgb[static_cast<size_t>(y) * frame.width],
                        &frame.xrgb[static_cast<size_t>(y) * frame.width],
                        row * static_cast<size_t>(last - y));
            y = last;
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

void SdlPresenter::clear_borders(const SDL_Rect& r) {
    int ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer_, &ww, &wh);
    SDL_Rect borders[4] = {{0, 0, ww, r.y},
                           {0, r.y + r.h, ww, wh - r.y - r.h},
                           {0, r.y, r.x, r.h},
                           {r.x + r.w, r.y, ww - r.x - r.w, r.h}};
    for (const SDL_Rect& b : borders)
        if (b.w > 0 && b.h > 0) SDL_RenderFillRect(renderer_, &b);
}

void SdlPresenter::draw_on_cpu(const Frame& frame, bool fresh, const SDL_Rect& r) {
    if (!picture_ || picture_w_ != r.w || picture_h_ != r.h) {
        picture_ = remake(picture_, SDL_TEXTUREACCESS_STREAMING, r.w, r.h, SDL_ScaleModeNearest);
        picture_w_ = picture_ ? r.w : 0;
        picture_h_ = picture_ ? r.h : 0;
        // A new texture's pixels are undefined, so it must be filled even if the frame is not
        // fresh.
        picture_valid_ = false;
    }
    if (!picture_) {
        SDL_RenderClear(renderer_);
        return;
    }
    if (fresh || !picture_valid_) {
        void* pixels = nullptr;
        int pitch = 0;
        // A locked texture does not hand back its old pixels, so the picture is scaled in full,
        // not by changed bands.
        if (SDL_LockTexture(picture_, nullptr, &pixels, &pitch) == 0) {
            scaler_.scale(frame.xrgb.data(), frame.width, frame.height,
                          static_cast<uint32_t*>(pixels), r.w, r.h, pitch / 4);
            SDL_UnlockTexture(picture_);
            picture_valid_ = true;
        }
    }
    // A present leaves the back buffer undefined, so borders and picture are put back even when
    // the texture was reused.
    clear_borders(r);
    SDL_RenderCopy(renderer_, picture_, nullptr, &r);
}

void SdlPresenter::draw_on_gpu(const Frame& frame, const SDL_Rect& r) {
    if (!picture_ || picture_w_ != frame.width || picture_h_ != frame.height) {
        picture_ = remake(picture_, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height,
                          SDL_ScaleModeNearest);
        picture_w_ = picture_ ? frame.width : 0;
        picture_h_ = picture_ ? frame.height : 0;
    }
    // SDL refuses a texture with a zero side, so an empty frame ends here, before the divisions by
    // its width and height.
    if (!picture_) {
        SDL_RenderClear(renderer_);
        return;
    }
    SDL_UpdateTexture(picture_, nullptr, frame.xrgb.data(), frame.width * 4);
    // Sharp scaling: whole pixels first (nearest), then a smooth last step to the window.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    int max_w = info.max_texture_width > 0 ? info.max_texture_width : 4096;
    int max_h = info.max_texture_height > 0 ? info.max_texture_height : 4096;
    // Rounded up, so the smooth step shrinks unless the texture limit holds the factor down. A
    // 320x200 frame for 960x700 gives kx = 1279 / 320 = 3 and ky = 899 / 200 = 4, thus 960x800
    // smoothed down to 960x700. The inner max keeps clamp's upper bound at 1 or more, as bounds in
    // the wrong order are undefined.
    int kx = std::clamp((r.w + frame.width - 1) / frame.width, 1, std::max(1, max_w / frame.width));
    int ky =
        std::clamp((r.h + frame.height - 1) / frame.height, 1, std::max(1, max_h / frame.height));
    int sw = frame.width * kx, sh = frame.height * ky;
    bool whole = r.w == sw && r.h == sh;  // no smoothing step needed
    if (whole) {
        if (scaled_) SDL_DestroyTexture(scaled_);
        scaled_ = nullptr;
        scaled_w_ = scaled_h_ = 0;
    } else if (!scaled_ || scaled_w_ != sw || scaled_h_ != sh) {
        scaled_ = remake(scaled_, SDL_TEXTUREACCESS_TARGET, sw, sh, SDL_ScaleModeLinear);
        scaled_w_ = scaled_ ? sw : 0;
        scaled_h_ = scaled_ ? sh : 0;
    }
    if (scaled_) {
        SDL_SetRenderTarget(renderer_, scaled_);
        SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
        // Back to the window before the clear, which would otherwise wipe the texture just drawn.
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    SDL_RenderClear(renderer_);
    // If scaled_ could not be made, picture_ is stretched straight to r: pixels may come out
    // uneven, but the picture is shown.
    SDL_RenderCopy(renderer_, scaled_ ? scaled_ : picture_, nullptr, &r);
}

// Call it between a draw and its show, as the renderer's back buffer is undefined after a present.
bool SdlPresenter::read_pixels(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!renderer_) {
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        if (!s || (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)) return false;
        width = s->w;
        height = s->h;
        pixels.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch);
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * width + x] = row[x] & 0xFFFFFFu;
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        return true;
    }
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    pixels.assign(static_cast<size_t>(width) * height, 0);
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(),
                                width * 4) == 0;
}

}  // namespace host
