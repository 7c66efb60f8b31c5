// The window host on SDL's offscreen video and dummy audio drivers, on a virtual clock: what the
// window shows, which keys reach the BIOS buffer, when the screen is presented, pausing and
// closing, and the game itself from the title to the speed question.
#include "host/sdl/sdl_window_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "flow/game_main.h"
#include "host/program/command_line.h"
#include "host/sdl/sdl_audio.h"
#include "host/sdl/window_keys.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "platform/timing.h"

namespace {

// A wall clock that only moves when a wait asks it to (or the test does).
class VirtualWallClock : public host::WallClock {
  public:
    explicit VirtualWallClock(int64_t* wall) : wall_(wall) {}
    int64_t wall_us() override { return *wall_; }
    void sleep_until(int64_t t) override { *wall_ = std::max(*wall_, t); }
    void nap_until(int64_t t) override { *wall_ = std::max(*wall_, t); }

  private:
    int64_t* wall_;
};

class WindowHost : public testing::Test {
  protected:
    void SetUp() override {
        // The dummy driver draws into plain memory: no GL library is loaded (and unloaded,
        // which hides its allocations from the leak checker), and the software renderer follows
        // the window's size as a desktop's renderers do.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        pc::reset_machine();
    }

    std::unique_ptr<host::SdlWindowHost> open(host::Options options = {}) {
        if (options.scale == 0) options.scale = 2;
        std::string error;
        auto h =
            host::SdlWindowHost::open(options, error, std::make_unique<VirtualWallClock>(&wall_));
        EXPECT_TRUE(h) << error;
        if (h) pc::set_host(h.get());
        return h;
    }

    void TearDown() override { pc::set_host(nullptr); }

    void send_key(SDL_Scancode code, uint16_t mod = KMOD_NONE, bool down = true,
                  uint8_t repeat = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    void send_window_event(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    // A poll after the host's own minimum gap between looks at the events.
    void poll(host::SdlWindowHost& h) {
        wall_ += 1000;
        h.poll();
    }

    std::string buffer() {
        std::string out;
        while (pc::keys_waiting() > 0) {
            int head = pc::bios_word(pc::kBiosKbdHead);
            if (!out.empty()) out += ' ';
            out +=
                std::to_string(pc::bios_byte(head)) + "/" + std::to_string(pc::bios_byte(head + 1));
            pc::set_bios_word(pc::kBiosKbdHead, static_cast<uint16_t>(head + 2 >= pc::kBiosKbdBufEnd
                                                                          ? pc::kBiosKbdBufStart
                                                                          : head + 2));
        }
        return out;
    }

    int64_t wall_ = 1000000;
};

uint32_t rgb_at(const std::vector<uint32_t>& px, int w, int x, int y) {
    return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
}

// Every emulated pixel whose neighbours share its colour must show exactly that colour at its
// centre in the window, at the place the screen rectangle gives it. Returns the mismatches.
int mismatches(host::SdlWindowHost& h, const host::Frame& f) {
    std::vector<uint32_t> px;
    int w = 0, wh = 0;
    EXPECT_TRUE(h.read_window(px, w, wh)) << SDL_GetError();
    SDL_Rect r = h.screen_rect();
    int bad = 0;
    for (int y = 1; y + 1 < f.height; ++y)
        for (int x = 1; x + 1 < f.width; ++x) {
            uint32_t c = f.xrgb[static_cast<size_t>(y) * f.width + x];
            bool uniform = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    uniform &= f.xrgb[static_cast<size_t>(y + dy) * f.width + x + dx] == c;
            if (!uniform) continue;
            int wx = r.x + static_cast<int>((x + 0.5) * r.w / f.width);
            int wy = r.y + static_cast<int>((y + 0.5) * r.h / f.height);
            if (rgb_at(px, w, wx, wy) != c) ++bad;
        }
    return bad;
}

void draw_test_picture() {
    pc::enter_graphics_mode(0x2E, 0x00);  // the cyan-red-grey palette
    for (int y = 20; y < 60; ++y)
        for (int x = 30; x < 90; ++x) pc::write_pixel(x, y, 1);
    for (int y = 100; y < 180; ++y)
        for (int x = 200; x < 300; ++x)
            pc::write_pixel(x, y, static_cast<uint8_t>(2 + (x / 10) % 2));
}

TEST_F(WindowHost, ShowsTheScreenInThePaletteWithFourByThreeAspect) {
    struct Case {
        bool no_aspect;
        int window_w, window_h;
    };
    for (Case c : {Case{false, 640, 480}, Case{true, 640, 400}}) {
        SCOPED_TRACE(c.no_aspect);
        pc::reset_machine();
        draw_test_picture();
        host::Options o;
        o.no_aspect = c.no_aspect;
        auto h = open(o);
        ASSERT_TRUE(h);
        std::vector<uint32_t> px;
        int w = 0, wh = 0;
        ASSERT_TRUE(h->read_window(px, w, wh));
        EXPECT_EQ(w, c.window_w);
        EXPECT_EQ(wh, c.window_h);
        SDL_Rect r = h->screen_rect();
        EXPECT_EQ(r.w, c.window_w);
        EXPECT_EQ(r.h, c.window_h);
        // Cyan rock block, red and grey stripes, black around.
        EXPECT_EQ(rgb_at(px, w, 60 * w / 320, 40 * wh / 200), 0x00AAAAu);
        EXPECT_EQ(rgb_at(px, w, 205 * w / 320, 150 * wh / 200), 0xAA0000u);
        EXPECT_EQ(rgb_at(px, w, 215 * w / 320, 150 * wh / 200), 0xAAAAAAu);
        EXPECT_EQ(rgb_at(px, w, 5, 5), 0x000000u);
        host::FrameSource f;
        EXPECT_EQ(mismatches(*h, f.make()), 0);
        h.reset();
    }
}

TEST_F(WindowHost, ResizedWindowKeepsTheShapeCentred) {
    draw_test_picture();
    auto h = open();
    ASSERT_TRUE(h);
    SDL_SetWindowSize(h->window(), 1000, 500);
    poll(*h);  // the renderer learns of the new size from the window's events
    SDL_Rect r = h->screen_rect();
    EXPECT_EQ(r.h, 500);
    EXPECT_NEAR(r.w, 667, 1);  // 4:3
    EXPECT_NEAR(r.x, (1000 - r.w) / 2, 1);
    EXPECT_EQ(r.y, 0);
    host::FrameSource f;
    EXPECT_EQ(mismatches(*h, f.make()), 0);
}

TEST_F(WindowHost, TextModeShowsTheTextScreen) {
    pc::textattr(0x07);
    pc::clrscr();
    pc::gotoxy(1, 1);
    pc::cputs("CGA");
    auto h = open();
    ASSERT_TRUE(h);
    host::FrameSource f;
    const host::Frame& frame = f.make();
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 200);
    int lit = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x) lit += frame.xrgb[y * 640 + x] == 0xAAAAAAu;
    EXPECT_GT(lit, 20);
    EXPECT_EQ(mismatches(*h, frame), 0);
}

TEST_F(WindowHost, KeysReachTheBiosBufferAsAPcKeyboardGivesThem) {
    auto h = open();
    ASSERT_TRUE(h);
    struct Case {
        SDL_Scancode code;
        uint16_t mod;
        const char* buffer;
    };
    const Case cases[] = {
        {SDL_SCANCODE_X, KMOD_NONE, "120/45"},
        {SDL_SCANCODE_Y, KMOD_LSHIFT, "89/21"},
        {SDL_SCANCODE_5, KMOD_NONE, "53/6"},
        {SDL_SCANCODE_RETURN, KMOD_NONE, "13/28"},
        {SDL_SCANCODE_ESCAPE, KMOD_NONE, "27/1"},
        {SDL_SCANCODE_SPACE, KMOD_NONE, "32/57"},
        {SDL_SCANCODE_UP, KMOD_NONE, "0/72"},
        {SDL_SCANCODE_KP_4, KMOD_NONE, "0/75"},
        {SDL_SCANCODE_F2, KMOD_NONE, "0/60"},
        {SDL_SCANCODE_M, KMOD_NONE, "109/50"},
        // The window's own keys: full screen, screenshot is not tried here, pause, help, sound.
        {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, ""},
        {SDL_SCANCODE_F1, KMOD_NONE, ""},
        {SDL_SCANCODE_M, KMOD_LCTRL, ""},
        {SDL_SCANCODE_EQUALS, KMOD_RCTRL, ""},
        {SDL_SCANCODE_KP_MINUS, KMOD_LCTRL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.code));
        send_key(c.code, c.mod);
        send_key(c.code, c.mod, false);
        poll(*h);
        EXPECT_EQ(buffer(), c.buffer);
    }
    // SDL's own key repeat is not the PC's.
    send_key(SDL_SCANCODE_A);
    send_key(SDL_SCANCODE_A, KMOD_NONE, true, 1);
    send_key(SDL_SCANCODE_A, KMOD_NONE, true, 1);
    send_key(SDL_SCANCODE_A, KMOD_NONE, false);
    poll(*h);
    EXPECT_EQ(buffer(), "97/30");
    // Full screen on and off: the key never reaches the game.
    EXPECT_FALSE(h->fullscreen());
    send_key(SDL_SCANCODE_RETURN, KMOD_LALT);
    poll(*h);
    EXPECT_TRUE(h->fullscreen());
    send_key(SDL_SCANCODE_F11);
    poll(*h);
    EXPECT_FALSE(h->fullscreen());
    EXPECT_EQ(buffer(), "");
}

TEST_F(WindowHost, SoundAndHelpKeysChangeTheSoundAndTheTitle) {
    host::Options options;
    options.volume = 90;
    auto h = open(options);
    ASSERT_TRUE(h);
    auto title = [&] { return std::string(SDL_GetWindowTitle(h->window())); };
    EXPECT_EQ(title(), "Korvane (volume 90%)");
    struct Step {
        SDL_Scancode code;
        uint16_t mod;
        int volume;
        bool muted;
        const char* title;
    };
    const Step steps[] = {
        {SDL_SCANCODE_EQUALS, KMOD_LCTRL, 100, false, "Korvane"},
        {SDL_SCANCODE_KP_PLUS, KMOD_LCTRL, 100, false, "Korvane (volume 100%, the loudest)"},
        {SDL_SCANCODE_M, KMOD_LCTRL, 100, true, "Korvane (sound off)"},
        {SDL_SCANCODE_MINUS, KMOD_LCTRL, 90, true, "Korvane (sound off)"},
        {SDL_SCANCODE_EQUALS, KMOD_LCTRL, 100, false, "Korvane"},  // louder unmutes
        {SDL_SCANCODE_M, KMOD_LCTRL, 100, true, "Korvane (sound off)"},
        {SDL_SCANCODE_M, KMOD_RCTRL, 100, false, "Korvane"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.title);
        send_key(s.code, s.mod);
        send_key(s.code, s.mod, false);
        poll(*h);
        EXPECT_EQ(h->volume(), s.volume);
        EXPECT_EQ(h->muted(), s.muted);
        EXPECT_EQ(title(), s.title);
    }
    // The note that the sound is at its top leaves the title after a while.
    send_key(SDL_SCANCODE_EQUALS, KMOD_LCTRL);
    poll(*h);
    EXPECT_EQ(title(), "Korvane (volume 100%, the loudest)");
    wall_ += 2500000;
    poll(*h);
    EXPECT_EQ(title(), "Korvane");
    for (int i = 0; i < 12; ++i) send_key(SDL_SCANCODE_KP_MINUS, KMOD_LCTRL);
    poll(*h);
    EXPECT_EQ(h->volume(), 0);
    // F1 shows every one of the window's keys in the title, and hides them again.
    send_key(SDL_SCANCODE_F1);
    poll(*h);
    EXPECT_TRUE(h->showing_keys());
    for (const host::WindowKey& k : host::kWindowKeys) {
        EXPECT_NE(title().find(std::string(k.keys) + " " + k.does), std::string::npos) << k.keys;
    }
    send_key(SDL_SCANCODE_F1);
    poll(*h);
    EXPECT_FALSE(h->showing_keys());
    EXPECT_EQ(buffer(), "");  // none of them reached the game
}

host::Options options_from(const std::vector<std::string>& args) {
    std::vector<const char*> argv = {"korvane"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    host::Options options;
    EXPECT_TRUE(host::parse_command_line(int(argv.size()), argv.data(), options).run);
    return options;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(WindowHost, SizeAndVolumeAreWrittenAtExitAndReadOnTheNextStart) {
    std::string dir = testing::TempDir() + "window_settings";
    std::filesystem::remove_all(dir);
    std::string conf = dir + "/korvane/korvane.conf";
    {
        auto h = open(options_from({"--config", conf}));
        ASSERT_TRUE(h);
        SDL_SetWindowSize(h->window(), 900, 700);
        send_key(SDL_SCANCODE_MINUS, KMOD_LCTRL);
        send_key(SDL_SCANCODE_MINUS, KMOD_LCTRL);
        poll(*h);
        EXPECT_EQ(h->volume(), 80);
        pc::set_host(nullptr);
    }
    std::string written = file_text(conf);
    EXPECT_NE(written.find("\nwindow_size = 900x700\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\nvolume = 80\n"), std::string::npos) << written;
    {
        host::Options next = options_from({"--config", conf});
        EXPECT_EQ(next.volume, 80);
        auto h = open(next);
        ASSERT_TRUE(h);
        int w = 0, wh = 0;
        SDL_GetWindowSize(h->window(), &w, &wh);
        EXPECT_EQ(w, 900);
        EXPECT_EQ(wh, 700);
        EXPECT_EQ(h->volume(), 80);
        pc::set_host(nullptr);
    }
    EXPECT_EQ(file_text(conf), written);  // nothing changed, nothing written
    // A damaged line stays as it is, and what the player changes is still saved.
    {
        std::ofstream(conf, std::ios::binary) << "volume = 60\nvolume = 6O\ncolour = red\n";
        auto h = open(options_from({"--config", conf}));
        ASSERT_TRUE(h);
        send_key(SDL_SCANCODE_M, KMOD_LCTRL);
        poll(*h);
        pc::set_host(nullptr);
    }
    EXPECT_EQ(file_text(conf), "volume = 60\nvolume = 6O\ncolour = red\nmute = true\n");
}

TEST_F(WindowHost, TheSizeSavedAndTheScaleAskedForFitTheScreen) {
    SDL_Rect usable;
    {
        auto h = open();
        ASSERT_TRUE(h);
        ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
        pc::set_host(nullptr);
    }
    ASSERT_LT(usable.w, 320 * 32);
    std::string conf = testing::TempDir() + "window_fit/korvane.conf";
    std::filesystem::remove_all(testing::TempDir() + "window_fit");
    struct Case {
        int w, h;  // what a window manager made of the window
        std::string saved;
    } cases[] = {
        {200, 100, "window_size = 320x200"},
        {100, 900, "window_size = 320x" + std::to_string(std::min(900, usable.h))},
        {usable.w + 500, usable.h + 1,
         "window_size = " + std::to_string(usable.w) + "x" + std::to_string(usable.h)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        {
            auto h = open(options_from({"--config", conf, "--window-size", "800x600"}));
            ASSERT_TRUE(h);
            SDL_SetWindowMinimumSize(h->window(), 1, 1);
            SDL_SetWindowSize(h->window(), c.w, c.h);
            poll(*h);
            pc::set_host(nullptr);
        }
        std::string text = file_text(conf);
        EXPECT_NE(text.find(c.saved + "\n"), std::string::npos) << text;
        host::Options next = options_from({"--config", conf});  // taken as it is
        EXPECT_EQ("window_size = " + std::to_string(next.window_width) + "x" +
                      std::to_string(next.window_height),
                  c.saved);
    }
    // The largest multiple that fits, in the same shape.
    for (bool aspect : {true, false}) {
        host::Options o;
        o.scale = 32;
        o.no_aspect = !aspect;
        auto h = open(o);
        ASSERT_TRUE(h);
        int w = 0, wh = 0;
        SDL_GetWindowSize(h->window(), &w, &wh);
        EXPECT_LE(w, usable.w);
        EXPECT_LE(wh, usable.h);
        EXPECT_EQ(w % 320, 0);
        EXPECT_EQ(wh, w / 320 * (aspect ? 240 : 200));
        int next = w / 320 + 1, lh = aspect ? 240 : 200;
        EXPECT_TRUE(320 * next > usable.w || lh * next > usable.h) << w << "x" << wh;
        pc::set_host(nullptr);
    }
}

TEST_F(WindowHost, ScreenshotsGoToThePicturesFolderAndTheTitleSaysWhere) {
    namespace fs = std::filesystem;
    fs::path d = fs::path(testing::TempDir()) / "window_shots";
    fs::remove_all(d);
    fs::create_directories(d / "config");
    std::ofstream(d / "config/user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"" << (d / "pics").string() << "\"\n";
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string old_xdg = xdg ? xdg : "";
    setenv("XDG_CONFIG_HOME", (d / "config").string().c_str(), 1);
    struct Case {
        std::string chosen;  // the settings' screenshot_dir
        fs::path first, second;
    } cases[] = {
        {"", d / "pics/korvane/korvane-0001.png", d / "pics/korvane/korvane-0002.png"},
        {(d / "mine/shots").string(), d / "mine/shots/korvane-0001.png",
         d / "mine/shots/korvane-0002.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        host::Options o;
        o.screenshot_dir = c.chosen;
        auto h = open(o);
        ASSERT_TRUE(h);
        for (const fs::path& shot : {c.first, c.second}) {
            send_key(SDL_SCANCODE_F12);
            poll(*h);
            EXPECT_TRUE(fs::is_regular_file(shot)) << shot;
            std::string title = SDL_GetWindowTitle(h->window());
            EXPECT_NE(title.find("screenshot saved: " + shot.string()), std::string::npos) << title;
        }
        pc::set_host(nullptr);
    }
    // A folder that cannot be made is said in the title too.
    std::ofstream(d / "file") << "x";
    host::Options o;
    o.screenshot_dir = (d / "file/sub").string();
    auto h = open(o);
    ASSERT_TRUE(h);
    send_key(SDL_SCANCODE_F12);
    poll(*h);
    std::string title = SDL_GetWindowTitle(h->window());
    EXPECT_NE(title.find("screenshot not saved: cannot make the folder"), std::string::npos)
        << title;
    pc::set_host(nullptr);
    if (xdg)
        setenv("XDG_CONFIG_HOME", old_xdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST_F(WindowHost, FullScreenFillsTheDisplayAndTheWindowComesBackAsItWas) {
    for (bool from_start : {false, true}) {
        SCOPED_TRACE(from_start);
        host::Options o;
        o.fullscreen = from_start;
        auto h = open(o);
        ASSERT_TRUE(h);
        SDL_Rect display;
        ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
        int windowed_w = 640, windowed_h = 480;
        if (!from_start) {
            windowed_w = 700;
            windowed_h = 500;
            SDL_SetWindowSize(h->window(), windowed_w, windowed_h);
            poll(*h);
            send_key(SDL_SCANCODE_F11);
            poll(*h);
        }
        std::vector<uint32_t> px;
        int w = 0, wh = 0;
        EXPECT_TRUE(h->fullscreen());
        ASSERT_TRUE(h->read_window(px, w, wh));
        EXPECT_EQ(w, display.w);
        EXPECT_EQ(wh, display.h);
        SDL_Rect r = h->screen_rect();
        EXPECT_TRUE(r.w == w || r.h == wh) << r.w << "x" << r.h;
        send_key(SDL_SCANCODE_F11);
        poll(*h);
        EXPECT_FALSE(h->fullscreen());
        ASSERT_TRUE(h->read_window(px, w, wh));
        EXPECT_EQ(w, windowed_w);
        EXPECT_EQ(wh, windowed_h);
        h.reset();
    }
}

TEST_F(WindowHost, StartsQuietlyAndSaysInOneLineWhatIsMissing) {
    // ALSA on a machine without a sound card has a page to say about it; with one, nothing.
    // The line gives the sound library's reason.
    struct Case {
        const char* audio_driver;
        const char* reason;  // where the machine cannot have it
    };
    const Case cases[] = {{"alsa", ""},
                          {"no-such-driver", "Audio target 'no-such-driver' not available"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.audio_driver);
        setenv("SDL_AUDIODRIVER", c.audio_driver, 1);
        testing::internal::CaptureStderr();
        auto h = open();
        if (h) h->present();  // the sound opens once the first picture is up
        std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(h);
        const std::string begins = "korvane: no sound device (",
                          ends = "); playing without sound\n";
        if (*c.reason) {
            EXPECT_EQ(said, begins + c.reason + ends);
        } else if (!h->audio()) {
            ASSERT_GT(said.size(), begins.size() + ends.size() + 3) << said;
            EXPECT_EQ(said.substr(0, begins.size()), begins) << said;
            EXPECT_EQ(said.substr(said.size() - ends.size()), ends) << said;
            EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        h.reset();
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST_F(WindowHost, BufferKeepsFifteenKeys) {
    auto h = open();
    ASSERT_TRUE(h);
    for (int i = 0; i < 20; ++i) {
        send_key(SDL_SCANCODE_1);
        send_key(SDL_SCANCODE_1, KMOD_NONE, false);
    }
    poll(*h);
    EXPECT_EQ(pc::keys_waiting(), 15);
}

TEST_F(WindowHost, HeldKeyRepeatsAsThePcKeyboardOnTheGamesClock) {
    auto h = open();
    ASSERT_TRUE(h);
    send_key(SDL_SCANCODE_RIGHT);
    int64_t t0 = pc::clock_us();
    h->wait_until(t0 + 1000000);
    // The first stroke, then after 500 ms one every 91.7 ms: 500, 592, ... 959.
    EXPECT_EQ(pc::keys_waiting(), 7);
    buffer();
    send_key(SDL_SCANCODE_RIGHT, KMOD_NONE, false);
    h->wait_until(t0 + 2000000);
    EXPECT_EQ(pc::keys_waiting(), 0);
    // Only the last key pressed repeats; letting go of the other one does not stop it.
    send_key(SDL_SCANCODE_UP);
    send_key(SDL_SCANCODE_SPACE);
    send_key(SDL_SCANCODE_UP, KMOD_NONE, false);
    h->wait_until(t0 + 2600000);
    EXPECT_EQ(buffer(), "0/72 32/57 32/57 32/57");
}

// A wait for 20 ms of machine time after a pause still lasts 20 ms of wall time: the paused
// seconds moved the pace, and the machine's clock stood still.
TEST_F(WindowHost, LosingFocusOrPausePausesTheGamesClock) {
    auto h = open();
    ASSERT_TRUE(h);
    auto pause_for = [&](int64_t us, bool by_key) {
        if (by_key)
            send_key(SDL_SCANCODE_PAUSE);
        else
            send_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
        poll(*h);
        EXPECT_TRUE(h->paused());
        wall_ += us;
        if (by_key) {
            send_key(SDL_SCANCODE_X);  // ignored while paused
            send_key(SDL_SCANCODE_PAUSE);
        } else {
            send_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
        }
        poll(*h);
        EXPECT_FALSE(h->paused());
    };
    for (bool by_key : {false, true}) {
        int64_t machine = pc::clock_us();
        pause_for(5000000, by_key);
        int64_t wall = wall_;
        pc::delay(20);
        EXPECT_EQ(pc::clock_us() - machine, 20000) << by_key;
        EXPECT_GE(wall_ - wall, 18000) << by_key;  // less the polls' own milliseconds
        EXPECT_LE(wall_ - wall, 20000) << by_key;
    }
    EXPECT_EQ(pc::keys_waiting(), 0);
}

// A resumed game catching up: its waits take no wall time, nothing is shown and the player's
// keys stay out; handed over, it is paused, due now on the pace, and goes on at the pace.
TEST_F(WindowHost, CatchingUpIsUnseenAndHandsOverPausedAtThePace) {
    auto h = open();
    ASSERT_TRUE(h);
    int shown = 0;
    h->on_present([&](const host::Frame&) { ++shown; });
    draw_test_picture();
    h->catch_up(true);
    EXPECT_NE(std::string(SDL_GetWindowTitle(h->window())).find("resuming"), std::string::npos);
    int64_t wall = wall_, start = pc::clock_us();
    send_key(SDL_SCANCODE_X);
    send_key(SDL_SCANCODE_PAUSE);
    for (int i = 0; i < 300; ++i) pc::delay(100);  // thirty seconds of the game's waits
    EXPECT_EQ(pc::clock_us() - start, 30000000);
    EXPECT_LT(wall_ - wall, 100000);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(pc::keys_waiting(), 0);
    EXPECT_FALSE(h->paused());

    h->catch_up(false);
    EXPECT_TRUE(h->paused());
    EXPECT_EQ(h->pace().wall_of(pc::clock_us()), wall_);
    EXPECT_NE(std::string(SDL_GetWindowTitle(h->window())).find("paused"), std::string::npos);
    wall_ += 2000000;
    poll(*h);
    wall_ += 20000;
    poll(*h);
    EXPECT_GT(shown, 0);  // shown while paused
    send_key(SDL_SCANCODE_PAUSE);
    poll(*h);
    EXPECT_FALSE(h->paused());
    wall = wall_;
    pc::delay(10);
    EXPECT_EQ(wall_ - wall, 10000) << "no time to make up for the catching up or the pause";
}

// However the wall clock goes (the window's start, a stopped process, a person's wait for a
// key), the machine's clock is its delays; the window moves its pace instead, and after a stall
// goes on at the pace, neither racing to catch up nor waiting for the time lost.
TEST_F(WindowHost, TheWallClockNeverMovesTheMachinesClock) {
    auto h = open();
    ASSERT_TRUE(h);
    const int64_t start = pc::clock_us();
    wall_ += 130;  // the window's own start took its time
    pc::delay(10);
    EXPECT_EQ(pc::clock_us() - start, 10000);
    wall_ += 300000;  // stopped for 300 ms
    pc::delay(10);
    EXPECT_EQ(pc::clock_us() - start, 20000);
    int64_t wall = wall_;
    pc::delay(10);
    EXPECT_EQ(pc::clock_us() - start, 30000);
    EXPECT_EQ(wall_ - wall, 10000) << "the delay after the stall keeps the pace";
    // A key that took the player two seconds comes at once in machine time.
    send_key(SDL_SCANCODE_X);
    wall_ += 2000000;
    EXPECT_EQ(pc::getch(), 'x');
    EXPECT_LT(pc::clock_us() - start - 30000, 100);  // getch's own charge alone
    wall = wall_;
    pc::delay(10);
    EXPECT_EQ(wall_ - wall, 10000) << "no time to make up after the wait for the key";
}

// The question before a resumed game: Y or Enter resumes, N or Esc starts anew, closing the
// window ends the run with the game still kept; F11 is the window's own; no key of the answer
// reaches the game.
TEST_F(WindowHost, TheResumeQuestionTakesItsAnswerAndLeavesTheKeyboardEmpty) {
    using A = host::ResumeAnswer;
    struct Case {
        SDL_Scancode key;  // SDL_SCANCODE_UNKNOWN: the window is closed
        A answer;
    };
    for (Case c : {Case{SDL_SCANCODE_Y, A::resume}, Case{SDL_SCANCODE_RETURN, A::resume},
                   Case{SDL_SCANCODE_N, A::new_game}, Case{SDL_SCANCODE_ESCAPE, A::new_game},
                   Case{SDL_SCANCODE_UNKNOWN, A::quit}}) {
        SCOPED_TRACE(SDL_GetScancodeName(c.key));
        auto h = open();
        ASSERT_TRUE(h);
        send_key(SDL_SCANCODE_X);  // not an answer
        send_key(SDL_SCANCODE_F11);
        if (c.key == SDL_SCANCODE_UNKNOWN)
            send_window_event(SDL_WINDOWEVENT_CLOSE);
        else
            send_key(c.key);
        EXPECT_EQ(h->ask_resume(), c.answer);
        EXPECT_TRUE(h->fullscreen());
        poll(*h);
        EXPECT_EQ(pc::keys_waiting(), 0);
    }
}

TEST_F(WindowHost, ClosingTheWindowEndsTheRun) {
    for (bool quit_event : {false, true}) {
        auto h = open();
        ASSERT_TRUE(h);
        if (quit_event) {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        } else {
            send_window_event(SDL_WINDOWEVENT_CLOSE);
        }
        try {
            h->wait_key();
            ADD_FAILURE() << "the run went on";
        } catch (const pc::ProcessExit& e) {
            EXPECT_EQ(e.status, 0);
        }
    }
}

TEST_F(WindowHost, EveryPictureThatStaysSixteenMillisecondsIsShown) {
    // Frames of 1 ms as at speed 9; pictures that stay 16 ms or more among short-lived ones.
    pc::enter_graphics_mode(0x2A, 0x00);
    auto h = open();
    ASSERT_TRUE(h);
    std::vector<int> shown;
    // The picture's number is in its second byte of video memory.
    h->on_present([&](const host::Frame&) { shown.push_back(pc::machine().vram[1]); });
    std::vector<int> lasting;
    int64_t t = pc::clock_us();
    int stays[] = {16, 2, 3, 16, 1, 25, 16, 16, 5, 17, 1, 1, 16, 40, 16, 2, 16};
    for (int i = 0; i < int(std::size(stays)); ++i) {
        pc::machine().vram[1] = static_cast<uint8_t>(i + 1);
        if (stays[i] >= 16) lasting.push_back(i + 1);
        for (int ms = 0; ms < stays[i]; ++ms) h->wait_until(t += 1000);
    }
    for (int id : lasting) EXPECT_NE(std::find(shown.begin(), shown.end(), id), shown.end()) << id;
    // ... and never more often than the display refreshes.
    int total_ms = 0;
    for (int s : stays) total_ms += s;
    EXPECT_LE(int(shown.size()), total_ms / 15 + 1);
    // An unchanged screen is not presented again.
    size_t before = shown.size();
    for (int ms = 0; ms < 200; ++ms) h->wait_until(t += 1000);
    EXPECT_EQ(shown.size(), before);
}

TEST_F(WindowHost, SoundStaysWithinTheLatencyLimit) {
    auto h = open();
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->audio());  // not before the first picture is up
    h->present();
    if (!h->audio()) GTEST_SKIP() << "no audio device";
    // The device's own buffer and the lag the wave is rendered behind the game's clock.
    EXPECT_GT(h->audio()->device_buffer_frames(), 0);
    EXPECT_LE(h->audio()->latency_ms(), 40);
    EXPECT_GE(h->audio()->latency_ms(), h->audio()->device_buffer_frames() * 1000 / 48000);
    pc::delay(1);
    pc::sound(800);
    int64_t t = pc::clock_us();
    h->wait_until(t + 500000);
    pc::nosound();
}

// Passes everything on to the window host; when the game blocks for a key, first does what
// the player does then.
class Player : public pc::Host {
  public:
    Player(pc::Host& window, std::function<void()> at_key_wait)
        : window_(window), at_key_wait_(std::move(at_key_wait)) {}
    void wait_until(int64_t t) override { window_.wait_until(t); }
    void poll() override { window_.poll(); }
    void wait_key() override {
        at_key_wait_();
        window_.wait_key();
    }
    int64_t key_time_us() override { return window_.key_time_us(); }
    void speaker(int64_t t, uint16_t hz, uint16_t d) override { window_.speaker(t, hz, d); }
    void frame_end() override { window_.frame_end(); }

  private:
    pc::Host& window_;
    std::function<void()> at_key_wait_;
};

// The game itself in the window: the title picture, a key, the speed question.
TEST_F(WindowHost, GameShowsTheTitleThenTheSpeedQuestion) {
    pc::set_data_dirs({std::string(KORVANE_BUILD_DIR) + "/data"});
    auto h = open();
    ASSERT_TRUE(h);
    std::vector<uint32_t> title_px, prompt_px;
    int mism_title = -1, mism_prompt = -1;
    SDL_Rect rect{};
    h->on_present([&](const host::Frame& f) {
        if (!pc::machine().graphics || f.width != 320) return;
        // The frame is what the host converted; what the window shows must match it.
        if (title_px.empty()) {
            mism_title = mismatches(*h, f);
            title_px = f.xrgb;
        } else if (prompt_px.empty() && f.xrgb[74 * 320 + 264] == 0xAAAAAAu) {
            mism_prompt = mismatches(*h, f);
            prompt_px = f.xrgb;
            rect = h->screen_rect();
            send_window_event(SDL_WINDOWEVENT_CLOSE);
        }
    });
    bool key_sent = false;
    Player player(*h, [&] {
        if (!title_px.empty() && !key_sent) {
            send_key(SDL_SCANCODE_X);
            send_key(SDL_SCANCODE_X, KMOD_NONE, false);
            key_sent = true;
        }
    });
    pc::set_host(&player);
    int status = -1;
    try {
        game::main();
        status = 0;
    } catch (const pc::ProcessExit& e) {
        status = e.status;
    }
    pc::set_host(h.get());
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(key_sent);
    ASSERT_FALSE(title_px.empty());
    ASSERT_FALSE(prompt_px.empty());
    EXPECT_EQ(mism_title, 0);
    EXPECT_EQ(mism_prompt, 0);
    // The title is a picture of several colours; the question is cyan text with a grey block.
    int colours = 0;
    for (uint32_t c : {0x000000u, 0x00AAAAu, 0xAA0000u, 0xAAAAAAu})
        colours += std::count(title_px.begin(), title_px.end(), c) > 100;
    EXPECT_GE(colours, 3);
    int cyan_text = 0;
    for (int y = 70; y < 78; ++y)
        for (int x = 40; x < 40 + 27 * 8; ++x) cyan_text += prompt_px[y * 320 + x] == 0x00AAAAu;
    EXPECT_GT(cyan_text, 100);
    for (int y = 70; y <= 78; ++y)
        for (int x = 260; x <= 268; ++x) EXPECT_EQ(prompt_px[y * 320 + x], 0xAAAAAAu);
    EXPECT_EQ(rect.w * 3, rect.h * 4);
}

}  // namespace
