// How exactly the window host's delays end and what they cost: lateness against the absolute
// deadlines delay() keeps, with a histogram on standard error, and the CPU used, for the frame
// rhythms of speed 9 (1 ms + 0 ms a frame), speed 0 (1 ms + 90 ms) and the laser (25 ms); for
// the bare pacer and for the game's delay() through the window host.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/sdl/pacer.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "platform/timing.h"
#ifdef KORVANE_HAVE_SDL
#include <cstdlib>

#include "host/sdl/sdl_window_host.h"
#endif

namespace {

void report_histogram(const char* name, std::vector<int64_t>& late) {
    std::sort(late.begin(), late.end());
    const int64_t edges[] = {10, 20, 50, 100, 200, 500, 1000, 2000};
    std::fprintf(stderr, "%s: lateness of %zu delays (us):", name, late.size());
    size_t from = 0;
    int64_t lo = 0;
    for (int64_t e : edges) {
        size_t to =
            static_cast<size_t>(std::lower_bound(late.begin(), late.end(), e) - late.begin());
        std::fprintf(stderr, " [%lld,%lld):%zu", static_cast<long long>(lo),
                     static_cast<long long>(e), to - from);
        from = to;
        lo = e;
    }
    std::fprintf(stderr, " >=%lld:%zu\n", static_cast<long long>(lo), late.size() - from);
}

void report(benchmark::State& state, std::vector<int64_t>& late, int64_t wall, int64_t cpu,
            int64_t drift, const char* name) {
    std::vector<int64_t> sorted = late;
    std::sort(sorted.begin(), sorted.end());
    state.counters["p50_us"] = static_cast<double>(sorted[sorted.size() / 2]);
    state.counters["p99_us"] = static_cast<double>(sorted[sorted.size() * 99 / 100]);
    state.counters["worst_us"] = static_cast<double>(sorted.back());
    state.counters["cpu_pct"] = 100.0 * static_cast<double>(cpu) / static_cast<double>(wall);
    state.counters["end_drift_us"] = static_cast<double>(drift);
    report_histogram(name, late);
}

// One frame is a list of delays in ms; the deadlines follow each other as delay() keeps them.
// The bare pacer: one absolute sleep and spin per delay.
void run_frames(benchmark::State& state, const std::vector<int>& frame_ms, const char* name) {
    host::Pacer pacer;
    std::vector<int64_t> late;
    int64_t cpu0 = host::process_cpu_us(), wall0 = host::monotonic_us();
    int64_t deadline = wall0;
    for (auto _ : state) {
        for (int ms : frame_ms) {
            deadline += ms * 1000;
            pacer.sleep_until(deadline);
            late.push_back(host::monotonic_us() - deadline);
        }
    }
    int64_t wall = host::monotonic_us() - wall0, cpu = host::process_cpu_us() - cpu0;
    report(state, late, wall, cpu, host::monotonic_us() - deadline, name);
    state.counters["margin_us"] = static_cast<double>(pacer.spin_margin_us());
}

void BM_pacing_speed9(benchmark::State& state) {
    run_frames(state, {1, 0}, "speed 9");
}
BENCHMARK(BM_pacing_speed9)->Iterations(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_pacing_speed0(benchmark::State& state) {
    run_frames(state, {1, 90}, "speed 0");
}
BENCHMARK(BM_pacing_speed0)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_pacing_laser_25ms(benchmark::State& state) {
    run_frames(state, {1, 25}, "laser");
}
BENCHMARK(BM_pacing_laser_25ms)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef KORVANE_HAVE_SDL
// The game's own delay() through the window host (offscreen window, no sound): the host naps
// and looks at its events in the long waits and sleeps and spins at the end, as in play.
void window_frames(benchmark::State& state, const std::vector<int>& frame_ms, const char* name) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    pc::reset_machine();
    host::Options options;
    options.mute = true;
    options.scale = 2;
    std::string error;
    auto h = host::SdlWindowHost::open(options, error);
    if (!h) {
        state.SkipWithError(error.c_str());
        return;
    }
    pc::set_host(h.get());
    for (int i = 0; i < 50; ++i) pc::delay(1);  // the first present, window set-up
    std::vector<int64_t> late;
    int64_t cpu0 = host::process_cpu_us(), wall0 = host::monotonic_us();
    // Drift here: how far the host moved its pace (a delay that ended too late for it).
    int64_t offset0 = h->pace().offset_us();
    for (auto _ : state) {
        for (int ms : frame_ms) {
            pc::delay(static_cast<uint16_t>(ms));
            late.push_back(host::monotonic_us() - h->pace().wall_of(pc::clock_us()));
        }
    }
    int64_t wall = host::monotonic_us() - wall0, cpu = host::process_cpu_us() - cpu0;
    report(state, late, wall, cpu, h->pace().offset_us() - offset0, name);
    pc::set_host(nullptr);
}

void BM_window_delay_speed9(benchmark::State& state) {
    window_frames(state, {1, 0}, "window speed 9");
}
BENCHMARK(BM_window_delay_speed9)->Iterations(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_window_delay_speed0(benchmark::State& state) {
    window_frames(state, {1, 90}, "window speed 0");
}
BENCHMARK(BM_window_delay_speed0)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
