// How the window's picture reaches the glass, at the least cost the machine allows. On a graphics
// card: the emulated screen uploaded as it is, scaled by whole pixels into a texture on the card
// and smoothed down to the window there. Without one: the sharp scaling done on the CPU straight
// into the window's own surface, only for the rows of the picture that changed, and only those
// rows sent to the display; the borders are cleared when the picture's place changes. A software
// rasteriser (llvmpipe) behind an "accelerated" renderer is not used, so that no GL library is
// loaded for nothing. A renderer the user names (SDL_RENDER_DRIVER) is taken as it is, the sharp
// scaling on the CPU into a texture where it has no graphics card behind it. Owned by the window
// host.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/sdl/sharp_scale.h"
#include "host/shared/screen_frame.h"

namespace host {

class SdlPresenter {
  public:
    // Makes the renderer for window; null with a message when none can be made. An SDL render
    // driver named by the user (SDL_RENDER_DRIVER) is taken as it is.
    static std::unique_ptr<SdlPresenter> open(SDL_Window* window, bool no_aspect,
                                              bool integer_scale, std::string& error);
    ~SdlPresenter();
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    // Draws frame into the window's back buffer, fitted to the drawable's size as it is now.
    // fresh: the frame differs from the one drawn last (else a kept scaled picture is reused);
    // whole: the window lost what it showed (exposed, resized), so all of it is drawn again.
    void draw(const Frame& frame, bool fresh, bool whole = false);
    // Shows what draw drew.
    void show();

    // Where the emulated screen lies in the drawable (the renderer's output size, asked anew).
    SDL_Rect screen_rect() const;
    // The back buffer's pixels, 0x00RRGGBB.
    bool read_pixels(std::vector<uint32_t>& pixels, int& width, int& height);

    // True when the scaling is done on the CPU.
    bool scales_on_cpu() const { return cpu_; }
    // True when the picture is drawn into the window's own surface (no renderer).
    bool on_window_surface() const { return !renderer_; }
    // The window rows the last draw changed on the window's surface, top to bottom.
    const std::vector<SDL_Rect>& changed_rows() const { return changed_; }
    // The renderer and, for OpenGL, the GL renderer string ("opengl: llvmpipe (...)").
    const std::string& description() const { return description_; }

  private:
    SdlPresenter(SDL_Window* window, SDL_Renderer* renderer, bool cpu, std::string description,
                 bool no_aspect, bool integer_scale);
    SDL_Rect fit(int ww, int wh) const;
    void draw_on_surface(const Frame& frame, bool whole);
    void draw_on_cpu(const Frame& frame, bool fresh, const SDL_Rect& r);
    void draw_on_gpu(const Frame& frame, const SDL_Rect& r);
    void clear_borders(const SDL_Rect& r);
    SDL_Texture* remake(SDL_Texture* old, int access, int w, int h, SDL_ScaleMode mode);

    SDL_Window* window_;
    SDL_Renderer* renderer_;  // null: the window's own surface
    bool cpu_;
    std::string description_;
    bool no_aspect_, integer_scale_;
    SharpScaler scaler_;
    SDL_Texture* picture_ = nullptr;  // CPU: the scaled picture; GPU: the emulated screen
    SDL_Texture* scaled_ = nullptr;   // GPU: the whole-multiple step
    int picture_w_ = 0, picture_h_ = 0, scaled_w_ = 0, scaled_h_ = 0;
    bool picture_valid_ = false;  // CPU: picture_ holds the last frame at its size
    // The window's surface: the frame it holds, where, and the rows changed since the last show.
    Frame shown_;
    SDL_Surface* shown_surface_ = nullptr;
    SDL_Rect shown_rect_{};
    std::vector<SDL_Rect> changed_;
    bool show_all_ = true;
};

// True when the GL renderer string names a software rasteriser.
bool is_software_rasteriser(const std::string& gl_renderer);

}  // namespace host
