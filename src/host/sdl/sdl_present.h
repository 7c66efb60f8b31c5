// How the window's picture reaches the glass, at the least cost the machine allows. On a graphics
// card: the emulated screen uploaded as it is, scaled by whole pixels into a texture on the card
// and smoothed down to the window there. Without one (no GPU, or a software rasteriser such as
// llvmpipe behind an "accelerated" renderer): the sharp scaling done once per changed picture on
// the CPU into a streaming texture of the picture's size in the window, copied 1:1, with only
// the borders cleared; where no GPU is found at all, SDL's software renderer, so that no GL
// library is loaded. Owned by the window host.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/sdl/sharp_scale.h"

namespace host {

struct Frame;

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
    // fresh: the frame differs from the one drawn last (else a kept scaled picture is reused).
    void draw(const Frame& frame, bool fresh);
    // Shows what draw drew.
    void show() { SDL_RenderPresent(renderer_); }

    // Where the emulated screen lies in the drawable (the renderer's output size, asked anew).
    SDL_Rect screen_rect() const;
    // The back buffer's pixels, 0x00RRGGBB.
    bool read_pixels(std::vector<uint32_t>& pixels, int& width, int& height);

    // True when the scaling is done on the CPU.
    bool scales_on_cpu() const { return cpu_; }
    // The renderer and, for OpenGL, the GL renderer string ("opengl: llvmpipe (...)").
    const std::string& description() const { return description_; }

  private:
    SdlPresenter(SDL_Renderer* renderer, bool cpu, std::string description, bool no_aspect,
                 bool integer_scale);
    void draw_on_cpu(const Frame& frame, bool fresh, const SDL_Rect& r);
    void draw_on_gpu(const Frame& frame, const SDL_Rect& r);
    void clear_borders(const SDL_Rect& r);
    SDL_Texture* remake(SDL_Texture* old, int access, int w, int h, SDL_ScaleMode mode);

    SDL_Renderer* renderer_;
    bool cpu_;
    std::string description_;
    bool no_aspect_, integer_scale_;
    SharpScaler scaler_;
    SDL_Texture* picture_ = nullptr;  // CPU: the scaled picture; GPU: the emulated screen
    SDL_Texture* scaled_ = nullptr;   // GPU: the whole-multiple step
    int picture_w_ = 0, picture_h_ = 0, scaled_w_ = 0, scaled_h_ = 0;
    bool picture_valid_ = false;  // CPU: picture_ holds the last frame at its size
};

// True when the GL renderer string names a software rasteriser.
bool is_software_rasteriser(const std::string& gl_renderer);

}  // namespace host
