// The window's settings: the size it opens at from the settings file, the keys that change the
// sound and show the window's keys, the title that says so, and what is written back to the
// settings file at exit: the size, full screen, volume and mute, when the player changed them.
#include <algorithm>
#include <cstdio>
#include <string>

#include "host/files/settings.h"
#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_window_host.h"
#include "host/sdl/window_keys.h"

namespace host {

namespace {

constexpr int kVolumeStep = 10;

}  // namespace

void SdlWindowHost::settled_size(int& width, int& height) const {
    if (options_.window_width <= 0 || options_.window_height <= 0) return;
    width = std::max(options_.window_width, 320);
    height = std::max(options_.window_height, 200);
    // A size remembered from a larger screen must still fit this one.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 320 && usable.h >= 200) {
        width = std::min(width, usable.w);
        height = std::min(height, usable.h);
    }
}

void SdlWindowHost::begin_settings(int width, int height) {
    volume_ = std::clamp(options_.volume, 0, 100);
    muted_ = options_.mute;
    opened_w_ = windowed_w_ = width;
    opened_h_ = windowed_h_ = height;
    opened_fullscreen_ = options_.fullscreen;
    update_title();
}

bool SdlWindowHost::settings_key(SDL_Scancode code, uint16_t mod) {
    bool ctrl = mod & KMOD_CTRL;
    if (code == SDL_SCANCODE_F1 && !(mod & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT))) {
        show_keys_ = !show_keys_;
    } else if (ctrl && code == SDL_SCANCODE_M) {
        muted_ = !muted_;
        if (audio_) audio_->set_muted(muted_);
    } else if (ctrl && (code == SDL_SCANCODE_EQUALS || code == SDL_SCANCODE_KP_PLUS ||
                        code == SDL_SCANCODE_MINUS || code == SDL_SCANCODE_KP_MINUS)) {
        bool up = code == SDL_SCANCODE_EQUALS || code == SDL_SCANCODE_KP_PLUS;
        volume_ = std::clamp(volume_ + (up ? kVolumeStep : -kVolumeStep), 0, 100);
        // Turning the sound up is a wish to hear it.
        if (up && muted_) muted_ = false;
        if (audio_) {
            audio_->set_volume(volume_);
            audio_->set_muted(muted_);
        }
    } else {
        return false;
    }
    update_title();
    return true;
}

void SdlWindowHost::note_window_size() {
    if (fullscreen()) return;
    SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
}

void SdlWindowHost::update_title() {
    std::string title = "Korvane";
    if (catching_up_)
        title += " (resuming the last game)";
    else if (paused())
        title += " (paused)";
    if (muted_)
        title += " (sound off)";
    else if (volume_ != 100)
        title += " (volume " + std::to_string(volume_) + "%)";
    if (show_keys_) {
        title += " | keys:";
        for (const WindowKey& k : kWindowKeys)
            title += std::string(" ") + k.keys + " " + k.does + (&k == &kWindowKeys[6] ? "" : ",");
    }
    SDL_SetWindowTitle(window_, title.c_str());
}

void SdlWindowHost::save_settings() {
    if (options_.settings_file.empty() || !options_.settings_writable) return;
    Settings changed;
    bool full = fullscreen();
    if (windowed_w_ != opened_w_ || windowed_h_ != opened_h_) {
        changed.window_width = windowed_w_;
        changed.window_height = windowed_h_;
    }
    if (full != opened_fullscreen_) changed.fullscreen = full;
    if (volume_ != options_.volume) changed.volume = volume_;
    if (muted_ != options_.mute) changed.mute = muted_;
    if (!changed.window_width && !changed.fullscreen && !changed.volume && !changed.mute) return;
    std::string error;
    if (!write_settings(options_.settings_file, changed, error))
        std::fprintf(stderr, "korvane: settings not saved: %s\n", error.c_str());
}

}  // namespace host
