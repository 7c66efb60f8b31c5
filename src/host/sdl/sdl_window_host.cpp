#include "host/sdl/sdl_window_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/files/screen_png.h"
#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_keymap.h"
#include "host/sdl/sdl_present.h"
#include "host/sdl/sdl_quiet_start.h"
#include "host/shared/key_delivery.h"
#include "host/shared/window_host.h"
#include "platform/host_calls.h"

namespace host {

namespace {

constexpr int64_t kPumpUs = 4000;     // the longest a wait goes without looking at events
constexpr int64_t kPollPumpUs = 500;  // kbhit looks at the events at most this often
constexpr int64_t kOverdueUs = 8000;  // a changed picture is shown by now even if it costs
constexpr int64_t kPresentSlackUs = 300;
constexpr int kShotW = 1600, kShotH = 1200;

// Ids of the things that can hold a key down, for the typematic repeat.
constexpr int kStickId = 0x10000;
constexpr int kButtonId = 0x20000;

constexpr Keystroke kArrows[4] = {{0, 72}, {0, 80}, {0, 75}, {0, 77}};  // up down left right

}  // namespace

namespace {

// No X or Wayland display named and no video driver asked for: no window can open, and asking the
// video library anyway only gets its own complaints on the player's terminal.
bool no_display() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value && *value) return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<WindowHost> make_window_host(const Options& options, std::string& error) {
    if (no_display()) {
        error = "no display to open a window on (DISPLAY is not set)";
        return nullptr;
    }
    return SdlWindowHost::open(options, error);
}

std::unique_ptr<SdlWindowHost> SdlWindowHost::open(const Options& options, std::string& error,
                                                   std::unique_ptr<WallClock> clock) {
    if (!clock) clock = std::make_unique<RealClock>();
    std::unique_ptr<SdlWindowHost> h(new SdlWindowHost(options, std::move(clock)));
    if (!h->create(error)) return nullptr;
    return h;
}

SdlWindowHost::SdlWindowHost(const Options& options, std::unique_ptr<WallClock> clock)
    : options_(options), clock_(std::move(clock)) {}

bool SdlWindowHost::create(std::string& error) {
    QuietStderr quiet;  // the drivers' chatter while SDL tries them
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    // With no display SDL falls back to a window nobody can see; unless that was asked for,
    // say so and let the game run headless instead of waiting for keys that cannot come.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && *asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        error = "no display to open a window on";
        return false;
    }
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // no controllers is fine

    int lw = pc::kScreenW, lh = options_.no_aspect ? 200 : 240;
    int scale = options_.scale;
    if (scale <= 0) {
        SDL_Rect usable;
        scale = 3;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            scale = std::max(1, std::min(usable.w * 9 / 10 / lw, usable.h * 9 / 10 / lh));
    }
    scale = std::clamp(scale, 1, 32);
    // Full screen from the start goes the same way as Alt+Enter, before the window is seen.
    Uint32 flags = SDL_WINDOW_RESIZABLE | (options_.fullscreen ? SDL_WINDOW_HIDDEN : 0);
    int width = lw * scale, height = lh * scale;
    settled_size(width, height);
    window_ = SDL_CreateWindow("Korvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, pc::kScreenW, 200);
    if (options_.fullscreen) {
        full_screen_.toggle(window_);
        SDL_ShowWindow(window_);
    }
    presenter_ = SdlPresenter::open(window_, options_.no_aspect, options_.integer_scale, error);
    if (!presenter_) return false;
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        refresh_us_ = 1000000 / mode.refresh_rate;
    SDL_StopTextInput();

    begin_settings(width, height);
    pace_.start(pc::clock_us(), clock_->wall_us());
    return true;
}

void SdlWindowHost::open_sound() {
    if (sound_tried_) return;
    sound_tried_ = true;
    // Opened muted too, so that Ctrl+M can bring the sound back.
    std::string why;
    {
        QuietStderr quiet;  // the sound library's findings on the way
        audio_ = SdlAudio::open(options_.speaker_filter, volume_, why);
    }
    if (audio_) audio_->set_muted(muted_);
    if (!audio_ && !muted_)  // the sound library's reason, in the few words it has
        std::fprintf(stderr, "korvane: no sound device (%s); playing without sound\n",
                     pc::message_text(why.empty() ? "none found" : why, 60).c_str());
}

SdlWindowHost::~SdlWindowHost() {
    if (window_) save_settings();
    audio_.reset();
    for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
    presenter_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int64_t SdlWindowHost::machine_now() const {
    return pace_.machine_at(paused() ? pause_began_us_ : clock_->wall_us());
}

void SdlWindowHost::wait_until(int64_t t_us) {
    if (catching_up_) {
        poll();
        return;
    }
    bool begun = false;
    for (;;) {
        pump();
        if (paused()) {
            present_if_due(-1);
            clock_->nap_until(clock_->wall_us() + kPumpUs);
            continue;
        }
        int64_t wall = clock_->wall_us();
        if (!begun) {
            pace_.begin_wait(t_us, wall);
            begun = true;
        }
        int64_t due = pace_.wall_of(t_us);
        if (wall >= due) return;
        present_if_due(due - wall);
        wall = clock_->wall_us();
        if (wall >= due) return;
        int64_t wake = wall + kPumpUs;
        if (change_seen_us_ >= 0)  // a picture waits for the next display refresh
            wake = std::clamp(last_present_us_ + refresh_us_, wall + 200, wake);
        if (due <= wake) {
            clock_->sleep_until(due);
            return;
        }
        clock_->nap_until(wake);
    }
}

void SdlWindowHost::poll() {
    if (last_pump_us_ >= 0 && clock_->wall_us() - last_pump_us_ < kPollPumpUs) return;
    pump();
    present_if_due(0);  // only an overdue picture: the next delay has the time for it
}

void SdlWindowHost::wait_key() {
    for (;;) {
        pump();
        if (pc::keys_waiting() > 0) {
            pace_.stood_until(pc::clock_us(), clock_->wall_us());
            return;
        }
        present_if_due(-1);
        clock_->nap_until(clock_->wall_us() + kPumpUs);
    }
}

int64_t SdlWindowHost::key_time_us() {
    return pc::clock_us();
}

void SdlWindowHost::speaker(int64_t t_us, uint16_t hz, uint16_t divisor) {
    (void)hz;
    if (catching_up_) {
        held_divisor_ = divisor;
        return;
    }
    open_sound();
    if (audio_) audio_->change(t_us, divisor);
}

void SdlWindowHost::pump() {
    last_pump_us_ = clock_->wall_us();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    end_loudest_note();
    // The sound card's thread renders on from here by itself.
    if (audio_) audio_->clock(machine_now(), !paused());
    if (!paused())
        for (const Keystroke& k : typematic_.due(machine_now())) deliver_key(k.character, k.scan);
}

void SdlWindowHost::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            throw pc::ProcessExit{0};
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    throw pc::ProcessExit{0};
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    set_paused(true, key_pause_);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    set_paused(false, key_pause_);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    must_present_ = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    must_present_ = true;
                    note_window_size();
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            key_down(e.key);
            break;
        case SDL_KEYUP:
            release(e.key.keysym.scancode);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                controllers_.push_back(c);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
                SDL_Joystick* j = SDL_GameControllerGetJoystick(*it);
                if (j && SDL_JoystickInstanceID(j) == e.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    controllers_.erase(it);
                    break;
                }
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (paused()) break;
            if (auto k = controller_key(static_cast<SDL_GameControllerButton>(e.cbutton.button)))
                press(kButtonId + e.cbutton.button, *k);
            break;
        case SDL_CONTROLLERBUTTONUP:
            release(kButtonId + e.cbutton.button);
            break;
        case SDL_CONTROLLERAXISMOTION:
            axis(e.caxis);
            break;
        default:
            break;
    }
}

void SdlWindowHost::key_down(const SDL_KeyboardEvent& k) {
    if (k.repeat) return;  // the PC keyboard's own repeat is emulated instead
    SDL_Scancode code = k.keysym.scancode;
    uint16_t mod = k.keysym.mod;
    // The window's own keys never reach the game.
    if ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && (mod & KMOD_ALT)) {
        toggle_fullscreen();
        return;
    }
    if (code == SDL_SCANCODE_F11) {
        toggle_fullscreen();
        return;
    }
    if (code == SDL_SCANCODE_F12) {
        screenshot();
        return;
    }
    if (code == SDL_SCANCODE_PAUSE) {
        if (!catching_up_) set_paused(focus_pause_, !key_pause_);
        return;
    }
    if (settings_key(code, mod)) return;
    if (paused()) return;
    if (auto stroke = sdl_key(code, mod)) press(code, *stroke);
}

void SdlWindowHost::press(int id, Keystroke stroke) {
    if (catching_up_) return;  // the game replays its own keys
    deliver_key(stroke.character, stroke.scan);
    typematic_.press(id, stroke, machine_now());
}

void SdlWindowHost::release(int id) {
    typematic_.release(id);
}

void SdlWindowHost::axis(const SDL_ControllerAxisEvent& a) {
    constexpr int kOn = 16000, kOff = 8000;  // hysteresis, so a stick at the edge does not chatter
    int negative, positive;                  // bits of stick_ and indices of kArrows
    if (a.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        negative = 0;
        positive = 1;
    } else if (a.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        negative = 2;
        positive = 3;
    } else {
        return;
    }
    auto update = [&](int dir, bool beyond_on, bool within_off) {
        uint8_t bit = static_cast<uint8_t>(1 << dir);
        if (beyond_on && !(stick_ & bit)) {
            stick_ |= bit;
            if (!paused()) press(kStickId + dir, kArrows[dir]);
        } else if (within_off && (stick_ & bit)) {
            stick_ &= static_cast<uint8_t>(~bit);
            release(kStickId + dir);
        }
    };
    update(negative, a.value<-kOn, a.value> - kOff);
    update(positive, a.value > kOn, a.value < kOff);
}

void SdlWindowHost::set_paused(bool focus, bool key) {
    bool was = paused();
    focus_pause_ = focus;
    key_pause_ = key;
    bool is = paused();
    int64_t wall = clock_->wall_us();
    if (!was && is) {
        pause_began_us_ = wall;
        typematic_.release_all();  // keys let go while away send no key-up to us
        update_title();
    } else if (was && !is) {
        pace_.paused_for(wall - pause_began_us_);
        update_title();
    }
}

bool SdlWindowHost::fullscreen() const {
    return full_screen_.on(window_);
}

void SdlWindowHost::toggle_fullscreen() {
    full_screen_.toggle(window_);
    must_present_ = true;
}

void SdlWindowHost::screenshot() {
    // Said in the title too: a game started from a menu has no terminal to read.
    std::string dir, error;
    std::string name;
    if (screenshot_folder(options_.screenshot_dir, dir, error)) {
        name = next_screenshot_name(dir);
        if (name.empty())
            error = "no free screenshot name in '" + pc::message_text(dir, 120) +
                    "' (korvane-0001..9999.png)";
    }
    if (!name.empty()) {
        Frame now;
        convert_screen(now);
        if (write_frame_png(now, kShotW, kShotH, name, error)) error.clear();
    }
    if (error.empty()) {
        std::string shown = pc::message_text(name, 200);
        std::fprintf(stderr, "korvane: saved %s\n", shown.c_str());
        shot_note_ = "screenshot saved: " + shown;
    } else {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        shot_note_ = "screenshot not saved: " + error;
    }
    update_title();
}

SDL_Rect SdlWindowHost::screen_rect() const {
    return presenter_->screen_rect();
}

void SdlWindowHost::draw() {
    bool fresh = frames_.changed();
    presenter_->draw(fresh ? frames_.make() : frames_.frame(), fresh, must_present_);
}

void SdlWindowHost::present() {
    int64_t began = clock_->wall_us();
    draw();
    presenter_->show();
    int64_t end = clock_->wall_us();
    int64_t cost = end - began;
    // Up at once, down slowly: a wait must not start a present that will not fit.
    present_cost_us_ = cost > present_cost_us_ ? cost : (present_cost_us_ * 7 + cost) / 8;
    last_present_us_ = end;
    change_seen_us_ = -1;
    must_present_ = false;
    open_sound();
    if (observer_) observer_(frames_.frame());
}

void SdlWindowHost::present_if_due(int64_t time_left_us) {
    if (catching_up_) return;  // the picture is held
    if (!must_present_ && !frames_.changed()) {
        change_seen_us_ = -1;
        return;
    }
    int64_t wall = clock_->wall_us();
    if (change_seen_us_ < 0) change_seen_us_ = wall;
    // Once per display refresh: a picture that stays 16 ms is still always shown.
    int64_t interval = std::min<int64_t>(refresh_us_, 16000) - 500;
    if (wall - last_present_us_ < interval) return;
    bool fits = time_left_us < 0 || time_left_us > present_cost_us_ + kPresentSlackUs;
    if (fits || wall - change_seen_us_ >= kOverdueUs) present();
}

bool SdlWindowHost::read_window(std::vector<uint32_t>& pixels, int& width, int& height) {
    draw();  // what a present shows; the buffer after a present is not defined
    return presenter_->read_pixels(pixels, width, height);
}

}  // namespace host
