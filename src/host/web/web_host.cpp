#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "host/shared/key_delivery.h"
#include "host/web/dom_keymap.h"
#include "platform/host_calls.h"
#include "state/game_state.h"

// The page's side (web/korvane-page.js) answers these.
EM_JS(double, korvane_js_now_ms, (), { return performance.now(); });
// A changed picture: 1 when the page draws it at once (the game goes on inside a repaint),
// else the page asks for it at its next repaint (korvane_web_draw).
EM_JS(int, korvane_js_changed, (), { return korvane.host.changed(); });
EM_JS(void, korvane_js_draw, (const uint32_t* rgba, int w, int h),
      { korvane.host.draw(rgba, w, h); });
EM_JS(int, korvane_js_paused, (), { return korvane.host.paused() ? 1 : 0; });
// The wall clock less the time the page was paused, in one call: asked at every wait.
EM_JS(double, korvane_js_running_ms, (), { return performance.now() - korvane.host.pausedMs(); });
// flags: 1 down, 2 shift, 4 ctrl, 8 every key let go (the page lost the focus).
EM_JS(int, korvane_js_take_key, (char* code, int size, int* flags), {
    const e = korvane.host.takeKey();
    if (!e) return 0;
    stringToUTF8(e.code, code, size);
    HEAP32[flags >> 2] =
        (e.down ? 1 : 0) | (e.shift ? 2 : 0) | (e.ctrl ? 4 : 0) | (e.releaseAll ? 8 : 0);
    return 1;
});
EM_JS(void, korvane_js_audio, (const int16_t* samples, int count),
      { korvane.host.audio(HEAP16.subarray(samples >> 1, (samples >> 1) + count)); });
EM_JS(int, korvane_js_audio_wanted, (), { return korvane.host.audioWanted(); });
EM_JS(void, korvane_js_frame, (double frame, double game_ms),
      { korvane.host.frame(frame, game_ms); });
EM_JS(void, korvane_js_vibrate, (int ms), { korvane.host.vibrate(ms); });
EM_JS(void, korvane_js_say, (const char* words), { korvane.host.say(UTF8ToString(words)); });
EM_JS(void, korvane_js_handed_over, (), { korvane.host.handedOver(); });
EM_ASYNC_JS(void, korvane_js_yield, (), { await korvane.host.yieldToBrowser(); });
// Sleeps ms, or with a changed picture not yet shown, until the repaint that shows it.
EM_ASYNC_JS(void, korvane_js_sleep, (double ms), { await korvane.host.sleep(ms); });

namespace host {
namespace {

constexpr int64_t kYieldEveryUs = 8000;  // the page stays responsive
constexpr int kPausedSleepMs = 50;       // how often a paused game looks up
constexpr int kLostShipBuzzMs = 120;     // felt on a phone when a ship is lost
constexpr int kHitBuzzMs = 30;           // and, shorter, when a shot hits

// The host whose picture the page's repaint draws.
WebHost* drawing_host = nullptr;

}  // namespace

// Called by the page's repaint while the game sleeps.
extern "C" EMSCRIPTEN_KEEPALIVE void korvane_web_draw() {
    if (drawing_host) drawing_host->draw();
}

WebHost::WebHost(std::string script, bool scripted, int64_t max_frames)
    : run_(scripted ? std::move(script) : std::string(), max_frames),
      scripted_(scripted),
      synth_(48000, true, 100),
      screen_(PixelOrder::canvas) {
    last_yield_us_ = wall_us();
    pace_.start(pc::clock_us(), running_wall_us());
    drawing_host = this;
}

WebHost::~WebHost() {
    if (drawing_host == this) drawing_host = nullptr;
}

int64_t WebHost::wall_us() const {
    return static_cast<int64_t>(korvane_js_now_ms() * 1000.0);
}

int64_t WebHost::running_wall_us() const {
    return static_cast<int64_t>(korvane_js_running_ms() * 1000.0);
}

int64_t WebHost::key_time_us() {
    // A scripted run's timed key comes at its time; a person's comes at once.
    return scripted_ ? run_.machine_us() : pc::clock_us();
}

void WebHost::pump() {
    if (look_) look_();
    char code[32];
    int flags = 0;
    while (korvane_js_take_key(code, sizeof code, &flags)) {
        if (scripted_) continue;  // a scripted run plays its script alone
        if (flags & 8) {
            typematic_.release_all();  // keys let go while away send no key-up to us
            continue;
        }
        bool down = flags & 1;
        auto stroke = dom_key(code, flags & 2, flags & 4);
        if (!stroke) continue;
        int id = static_cast<int>(std::hash<std::string_view>{}(code));
        if (down) {
            deliver_key(stroke->character, stroke->scan);
            typematic_.press(id, *stroke, pc::clock_us());
        } else {
            typematic_.release(id);
        }
    }
    if (!scripted_)
        for (Keystroke k : typematic_.due(pc::clock_us())) deliver_key(k.character, k.scan);
}

void WebHost::present() {
    if (!catching_up_ && screen_.changed() && korvane_js_changed()) draw();
}

void WebHost::draw() {
    if (catching_up_ || !screen_.changed()) return;  // a catching-up game's picture is held
    const Frame& f = screen_.make();
    korvane_js_draw(f.xrgb.data(), f.width, f.height);
}

void WebHost::feed_audio() {
    if (scripted_ || !korvane_js_audio_wanted()) {
        audio_rendered_us_ = pc::clock_us();
        return;
    }
    int64_t t = pc::clock_us();
    // The machine time before the first feed, or a long stretch without a wait, is not queued:
    // the page's sound would only fall behind by it.
    if (t - audio_rendered_us_ > 100000) synth_.skip_to(t - 20000);
    samples_.clear();
    synth_.render_until(t, samples_);
    audio_rendered_us_ = t;
    // Silence after silence is not sent: the page plays silence when its queue runs dry.
    const bool silent =
        std::all_of(samples_.begin(), samples_.end(), [](int16_t s) { return s == 0; });
    if (!samples_.empty() && !(silent && sent_silence_))
        korvane_js_audio(samples_.data(), static_cast<int>(samples_.size()));
    sent_silence_ = silent;
}

void WebHost::yield_if_due() {
    if (scripted_ && look_) look_();
    int64_t now = wall_us();
    if (now - last_yield_us_ < kYieldEveryUs) return;
    present();
    korvane_js_yield();
    last_yield_us_ = wall_us();
}

void WebHost::wait_until(int64_t t_us) {
    if (scripted_) {
        run_.wait_until(t_us);
        yield_if_due();
        return;
    }
    feed_audio();
    present();  // what was drawn before the wait is seen during it
    pace_.begin_wait(t_us, running_wall_us());
    // Slept through, never spun: the browser's timers wake a millisecond or so late, which
    // the next wait takes back, as the picture is shown only at the display's refresh anyway.
    // A paused game waits here, even for a time already due: it stops at the first wait, as a
    // resumed game handed back there does.
    for (;;) {
        pump();
        int64_t left = pace_.wall_of(t_us) - running_wall_us();
        const bool paused = korvane_js_paused();
        if (left <= 0 && !paused) break;
        korvane_js_sleep(paused ? kPausedSleepMs : static_cast<double>(left) / 1000);
        last_yield_us_ = wall_us();
    }
}

void WebHost::poll() {
    if (scripted_) {
        run_.poll();
        yield_if_due();
        return;
    }
    pump();
    yield_if_due();
}

void WebHost::wait_key() {
    present();
    if (scripted_) {
        if (!run_.wait_key()) throw pc::ProcessExit{0};
        return;
    }
    feed_audio();
    const std::string words = screen_words_.at_key_wait(game::g);
    if (!words.empty()) korvane_js_say(words.c_str());
    while (pc::keys_waiting() == 0) {
        korvane_js_sleep(10);
        pump();
        present();
    }
    pace_.stood_until(pc::clock_us(), running_wall_us());
}

void WebHost::speaker(int64_t t_us, uint16_t, uint16_t divisor) {
    synth_.change(t_us, divisor);
}

void WebHost::frame_end() {
    // An unscripted run has no keys to give and no last frame: it only counts.
    const bool last = run_.frame_end();
    // The losses and hits of a game replayed unseen are not felt.
    if (!catching_up_ && game::g.lives < lives_)
        korvane_js_vibrate(kLostShipBuzzMs);
    else if (!catching_up_ && game::g.score > score_)
        korvane_js_vibrate(kHitBuzzMs);
    lives_ = game::g.lives;
    score_ = game::g.score;
    korvane_js_frame(static_cast<double>(run_.frames()),
                     static_cast<double>(pc::clock_us()) / 1000.0);
    if (last) {
        present();
        throw pc::ProcessExit{0};
    }
}

void WebHost::catch_up(bool on) {
    if (on == catching_up_) return;
    catching_up_ = on;
    scripted_ = on;  // the virtual clock, and no keys but the replay's
    if (on) {
        typematic_.release_all();
        return;
    }
    // The machine is due now on the page's clock, and the sound takes up from here.
    pace_.start(pc::clock_us(), running_wall_us());
    synth_.skip_to(pc::clock_us());
    audio_rendered_us_ = pc::clock_us();
    korvane_js_handed_over();
    present();
}

}  // namespace host
