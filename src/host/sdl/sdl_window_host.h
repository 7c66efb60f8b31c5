// The window host: the emulated screen in an SDL2 window, the speaker on the sound card, keys
// and game controllers into the BIOS buffer, and the machine's time paced on the wall clock.
// Made by make_window_host (window_host.h); the tests make one on SDL's offscreen drivers.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/sdl/pacer.h"
#include "host/sdl/sdl_full_screen.h"
#include "host/shared/options.h"
#include "host/shared/screen_frame.h"
#include "host/shared/typematic.h"
#include "host/shared/wall_pace.h"
#include "host/shared/window_host.h"
#include "platform/host.h"

namespace host {

class SdlAudio;
class SdlPresenter;

class SdlWindowHost final : public WindowHost {
  public:
    // Null with a message when SDL cannot open a window. The wall clock is the real one unless
    // a test hands in its own.
    static std::unique_ptr<SdlWindowHost> open(const Options& options, std::string& error,
                                               std::unique_ptr<WallClock> clock = nullptr);
    ~SdlWindowHost() override;
    SdlWindowHost(const SdlWindowHost&) = delete;
    SdlWindowHost& operator=(const SdlWindowHost&) = delete;

    // Waits until the wall clock reaches machine time t_us on the pace.
    void wait_until(int64_t t_us) override;
    void poll() override;
    void wait_key() override;
    // A person's key comes at once: the machine stands still while they think.
    int64_t key_time_us() override;
    void speaker(int64_t t_us, uint16_t hz, uint16_t divisor) override;
    void frame_end() override {}
    ResumeAnswer ask_resume() override;
    void catch_up(bool on) override;

    // Draws what the adapter shows into the window now. Called in the waits when due.
    void present();
    // The window's pixels as last presented, 0x00RRGGBB (tests read the screen back).
    bool read_window(std::vector<uint32_t>& pixels, int& width, int& height);
    // Where the emulated screen lies in the window.
    SDL_Rect screen_rect() const;
    bool paused() const { return focus_pause_ || key_pause_; }
    // Where machine time lies on the wall clock (moved by pauses, stalls and waits for keys).
    const WallPace& pace() const { return pace_; }
    bool fullscreen() const;
    // Called after every present with the frame shown (tests watch the screens go by).
    void on_present(std::function<void(const Frame&)> observer) { observer_ = std::move(observer); }
    const SdlAudio* audio() const { return audio_.get(); }
    int volume() const { return volume_; }
    bool muted() const { return muted_; }
    bool showing_keys() const { return show_keys_; }
    const SdlPresenter& presenter() const { return *presenter_; }
    SDL_Window* window() const { return window_; }

  private:
    SdlWindowHost(const Options& options, std::unique_ptr<WallClock> clock);
    // The machine time the wall clock stands at now on the pace (where a pause began, while
    // paused): for the sound card and the keyboard's repeat.
    int64_t machine_now() const;
    bool create(std::string& error);
    void pump();
    void handle(const SDL_Event& e);
    void key_down(const SDL_KeyboardEvent& k);
    void press(int id, Keystroke stroke);
    void release(int id);
    void axis(const SDL_ControllerAxisEvent& a);
    void set_paused(bool focus, bool key);
    void toggle_fullscreen();
    // Settings (sdl_window_settings.cpp): the size the window opens at (width x height from
    // --scale, or the size asked for, fitted to the screen), the keys for sound and help, the
    // title that shows them, and what is written back at exit.
    void settled_size(int& width, int& height) const;
    void begin_settings(int width, int height);
    bool settings_key(SDL_Scancode code, uint16_t mod);
    // Takes "the loudest" out of the title once its time is up. Called by pump.
    void end_loudest_note();
    void note_window_size();
    void update_title();
    void save_settings();
    void screenshot();
    void show_question();
    // Opens the sound device, once: after the first picture is up (finding the device can take
    // a tenth of a second the title should not wait for), or at the first tone if that is
    // sooner.
    void open_sound();
    // Presents when the picture changed and a display refresh has passed; time_left_us is what
    // is left of the current wait (-1: no deadline).
    void present_if_due(int64_t time_left_us);
    void draw();

    Options options_;
    std::unique_ptr<WallClock> clock_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlPresenter> presenter_;
    SdlFullScreen full_screen_;
    std::unique_ptr<SdlAudio> audio_;
    bool sound_tried_ = false;
    std::vector<SDL_GameController*> controllers_;
    FrameSource frames_;
    Typematic typematic_;
    uint8_t stick_ = 0;  // arrows the sticks hold: bit 0 up, 1 down, 2 left, 3 right

    WallPace pace_;
    int64_t pause_began_us_ = 0;  // wall time the running pause began
    bool focus_pause_ = false, key_pause_ = false;
    int64_t last_pump_us_ = -1;
    int64_t last_present_us_ = -1000000;
    int64_t change_seen_us_ = -1;  // wall time a changed picture was first seen, -1: none
    int64_t refresh_us_ = 16667;
    int64_t present_cost_us_ = 500;
    bool must_present_ = true;   // the window was exposed, resized or toggled
    bool catching_up_ = false;   // a resumed game replaying up to where it stopped
    uint16_t held_divisor_ = 0;  // the speaker as the catching up left it
    std::function<void(const Frame&)> observer_;

    int volume_ = 100;
    bool muted_ = false;
    int64_t loudest_note_until_us_ = -1;  // wall time; -1: the title has no such note
    bool show_keys_ = false;
    std::string shot_note_;                // what the title says of the screenshot just taken
    int windowed_w_ = 0, windowed_h_ = 0;  // the size out of full screen
    int opened_w_ = 0, opened_h_ = 0;
    bool opened_fullscreen_ = false;
};

}  // namespace host
