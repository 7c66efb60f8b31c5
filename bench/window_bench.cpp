// What the window host spends besides waiting: turning video memory into pixels, presenting one
// frame (conversion, the sharp scaling on the CPU, the copy to the window; SDL's offscreen
// driver, into the window's surface or through the software renderer), and synthesising a
// second of speaker sound.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/shared/screen_frame.h"
#include "host/shared/speaker_synth.h"
#include "platform/machine.h"
#ifdef KORVANE_HAVE_SDL
#include "host/sdl/sdl_window_host.h"
#endif

namespace {

void scribble(int n) {
    uint8_t* v = pc::machine().vram;
    for (int i = 0; i < pc::kVramSize; i += 7) v[i] = static_cast<uint8_t>(i * 31 + n);
}

void BM_frame_conversion(benchmark::State& state) {
    pc::reset_machine();
    pc::enter_graphics_mode(0x2E, 0);
    host::FrameSource frames;
    int n = 0;
    for (auto _ : state) {
        scribble(++n);
        benchmark::DoNotOptimize(frames.changed());
        benchmark::DoNotOptimize(frames.make().xrgb.data());
    }
}
BENCHMARK(BM_frame_conversion)->Unit(benchmark::kMicrosecond);

#ifdef KORVANE_HAVE_SDL
// Every row changed: the most a present draws. Straight into the window's surface (0), or
// through SDL's software renderer named by the user (1).
void BM_present_frame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    bool renderer = state.range(1) != 0;
    if (renderer)
        setenv("SDL_RENDER_DRIVER", "software", 1);
    else
        unsetenv("SDL_RENDER_DRIVER");
    pc::reset_machine();
    pc::enter_graphics_mode(0x2E, 0);
    host::Options options;
    options.mute = true;
    options.scale = static_cast<int>(state.range(0));
    std::string error;
    auto h = host::SdlWindowHost::open(options, error);
    if (!h) {
        state.SkipWithError(error.c_str());
        return;
    }
    int n = 0;
    for (auto _ : state) {
        scribble(++n);
        h->present();
    }
    state.SetLabel(std::to_string(320 * options.scale) + "x" + std::to_string(240 * options.scale) +
                   (renderer ? ", software renderer" : ", window surface"));
}
BENCHMARK(BM_present_frame)->ArgsProduct({{2, 3, 4}, {0, 1}})->Unit(benchmark::kMicrosecond);
#endif

// A second of the game's busiest sound: a tone changed every millisecond, as the effects do.
void BM_synth_one_second(benchmark::State& state) {
    bool filter = state.range(0) != 0;
    std::vector<int16_t> out;
    out.reserve(48000);
    for (auto _ : state) {
        host::SpeakerSynth synth(48000, filter, 100);
        out.clear();
        uint16_t hz = 200;
        for (int ms = 0; ms < 1000; ++ms) {
            synth.change(ms * 1000, static_cast<uint16_t>(1193181 / hz));
            hz = static_cast<uint16_t>(hz >= 6000 ? 200 : hz + 37);
            synth.render_until(ms * 1000 + 1000, out);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(filter ? "speaker filter" : "raw");
}
BENCHMARK(BM_synth_one_second)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
