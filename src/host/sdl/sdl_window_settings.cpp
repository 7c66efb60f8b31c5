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
constexpr int64_t kLoudestNoteUs = 2000000;  // how long the title says the sound is at its top

// The screen's usable area, when it says and is no smaller than the game's screen.
bool usable_area(SDL_Rect& usable) {
    return SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 320 && usable.h >= 200;
}

// At least 320x200 and, where the screen says, at most its usable area: a size from the
// settings, the command line, or a window manager that let the window shrink past its minimum.
void keep_on_screen(int& width, int& height) {
    width = std::max(width, 320);
    height = std::max(height, 200);
    SDL_Rect usable;
    if (usable_area(usable)) {
        width = std::min(width, usable.w);
        height = std::min(height, usable.h);
    }
}

}  // namespace

void SdlWindowHost::settled_size(int& width, int& height) const {
    if (options_.window_width > 0 && options_.window_height > 0) {
        // A size remembered from a larger screen must still fit this one.
        width = options_.window_width;
        height = options_.window_height;
        keep_on_screen(width, height);
        return;
    }
    // A multiple too large for this screen: the largest that fits, in the same shape.
    int lw = 320, lh = options_.no_aspect ? 200 : 240;
    SDL_Rect usable;
    if (usable_area(usable) && (width > usable.w || height > usable.h)) {
        int scale = std::max(1, std::min(usable.w / lw, usable.h / lh));
        width = lw * scale;
        height = lh * scale;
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
    int64_t loudest_note_until = -1;
    if (code == SDL_SCANCODE_F1 && !(mod & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT))) {
        show_keys_ = !show_keys_;
    } else if (ctrl && code == SDL_SCANCODE_M) {
        muted_ = !muted_;
        if (audio_) audio_->set_muted(muted_);
    } else if (ctrl && (code == SDL_SCANCODE_EQUALS || code == SDL_SCANCODE_KP_PLUS ||
                        code == SDL_SCANCODE_MINUS || code == SDL_SCANCODE_KP_MINUS)) {
        bool up = code == SDL_SCANCODE_EQUALS || code == SDL_SCANCODE_KP_PLUS;
        // Louder than the top: the title says that it is the top.
        if (up && volume_ == 100) loudest_note_until = clock_->wall_us() + kLoudestNoteUs;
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
    loudest_note_until_us_ = loudest_note_until;
    update_title();
    return true;
}

void SdlWindowHost::end_loudest_note() {
    if (loudest_note_until_us_ < 0 || clock_->wall_us() < loudest_note_until_us_) return;
    loudest_note_until_us_ = -1;
    update_title();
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
    else if (loudest_note_until_us_ >= 0)
        title += " (volume 100%, the loudest)";
    else if (volume_ != 100)
        title += " (volume " + std::to_string(volume_) + "%)";
    if (show_keys_) {
        title += " | keys:";
        const char* between = " ";
        for (const WindowKey& k : kWindowKeys) {
            title += std::string(between) + k.keys + " " + k.does;
            between = ", ";
        }
    }
    // Where the last screenshot went, until the title next changes.
    if (!shot_note_.empty()) title += " | " + shot_note_;
    shot_note_.clear();
    SDL_SetWindowTitle(window_, title.c_str());
}

void SdlWindowHost::save_settings() {
    if (options_.settings_file.empty() || !options_.settings_writable) return;
    Settings changed;
    bool full = fullscreen();
    int w = windowed_w_, h = windowed_h_;
    keep_on_screen(w, h);  // so that the next start can take it as it is
    if (w != opened_w_ || h != opened_h_) {
        changed.window_width = w;
        changed.window_height = h;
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
