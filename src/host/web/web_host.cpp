#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "host/shared/key_delivery.h"
#include "host/web/dom_keymap.h"
#include "platform/host_calls.h"

// The page's side (web/korvane-page.js) answers these.
EM_JS(double, korvane_js_now_ms, (), { return performance.now(); });
EM_JS(void, korvane_js_present, (const uint32_t* rgba, int w, int h),
      { Korvane.present(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h); });
EM_JS(int, korvane_js_paused, (), { return Korvane.paused() ? 1 : 0; });
EM_JS(double, korvane_js_paused_ms, (), { return Korvane.pausedMs(); });
// flags: 1 down, 2 shift, 4 ctrl, 8 every key let go (the page lost the focus).
EM_JS(int, korvane_js_take_key, (char* code, int size, int* flags), {
    const e = Korvane.takeKey();
    if (!e) return 0;
    stringToUTF8(e.code, code, size);
    HEAP32[flags >> 2] =
        (e.down ? 1 : 0) | (e.shift ? 2 : 0) | (e.ctrl ? 4 : 0) | (e.releaseAll ? 8 : 0);
    return 1;
});
EM_JS(void, korvane_js_audio, (const int16_t* samples, int count),
      { Korvane.audio(HEAP16.subarray(samples >> 1, (samples >> 1) + count)); });
EM_JS(int, korvane_js_audio_wanted, (), { return Korvane.audioWanted(); });
EM_JS(void, korvane_js_frame, (double frame, double game_ms), { Korvane.frame(frame, game_ms); });
EM_ASYNC_JS(void, korvane_js_yield, (), { await Korvane.yieldToBrowser(); });

namespace host {
namespace {

constexpr int64_t kYieldEveryUs = 8000;  // the page stays responsive
constexpr int64_t kSpinUs = 3000;        // sleeps shorter than this are spun
constexpr int kPausedSleepMs = 50;       // how often a paused game looks up

}  // namespace

WebHost::WebHost(std::string script, bool scripted, int64_t max_frames)
    : run_(scripted ? std::move(script) : std::string(), max_frames),
      scripted_(scripted),
      synth_(48000, true, 100) {
    last_yield_us_ = wall_us();
    pace_.start(pc::clock_us(), running_wall_us());
}

int64_t WebHost::wall_us() const {
    return static_cast<int64_t>(korvane_js_now_ms() * 1000.0);
}

int64_t WebHost::running_wall_us() const {
    return wall_us() - static_cast<int64_t>(korvane_js_paused_ms() * 1000.0);
}

int64_t WebHost::key_time_us() {
    // A scripted run's timed key comes at its time; a person's comes at once.
    return scripted_ ? run_.machine_us() : pc::clock_us();
}

void WebHost::pump() {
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
    if (!screen_.changed()) return;
    const Frame& f = screen_.make();
    rgba_.resize(f.xrgb.size());
    for (size_t i = 0; i < f.xrgb.size(); ++i) {
        uint32_t p = f.xrgb[i];
        rgba_[i] = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
    }
    korvane_js_present(rgba_.data(), f.width, f.height);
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
    if (!samples_.empty()) korvane_js_audio(samples_.data(), static_cast<int>(samples_.size()));
}

void WebHost::yield_if_due() {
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
    for (;;) {
        pump();
        int64_t left = pace_.wall_of(t_us) - running_wall_us();
        if (left <= 0) break;
        if (korvane_js_paused()) {
            emscripten_sleep(kPausedSleepMs);
        } else if (left > kSpinUs) {
            emscripten_sleep(static_cast<unsigned>((left - kSpinUs / 2) / 1000));
            last_yield_us_ = wall_us();
        } else {
            yield_if_due();
        }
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
    while (pc::keys_waiting() == 0) {
        emscripten_sleep(10);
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
    korvane_js_frame(static_cast<double>(run_.frames()),
                     static_cast<double>(pc::clock_us()) / 1000.0);
    if (last) {
        present();
        throw pc::ProcessExit{0};
    }
}

}  // namespace host
