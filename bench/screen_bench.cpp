// The per-frame screen work written straight into video memory (the band scroll and the ship's
// blit) beside plain memmove/memcpy of the same bytes, and the cave's column drawing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>

#include "cave/cave.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "screen/images.h"
#include "screen/put_sprite.h"
#include "screen/scroll_window.h"
#include "state/game_state.h"

namespace {

void open_play_screen() {
    pc::reset_machine();
    game::reset_game_state();
    int16_t driver = pc::CGA, mode = pc::CGAC2;
    pc::initgraph(&driver, &mode, "");
    pc::setfillstyle(pc::SOLID_FILL, 1);
    for (int i = 0; i < pc::kVramSize; ++i) pc::machine().vram[i] = static_cast<uint8_t>(i * 37);
}

// Nanoseconds a call of f takes over n calls.
template <class F>
double ns_per_call(F f, int64_t n) {
    auto t0 = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < n; ++i) f();
    std::chrono::duration<double, std::nano> t = std::chrono::steady_clock::now() - t0;
    return t.count() / static_cast<double>(n);
}

void scroll_band() {
    game::scroll_window(1, 1, 5, 20, 19, 64, 0);
    benchmark::ClobberMemory();
}

// The floor for the scroll: the same 60 line pairs x 2 banks of 44 moved bytes and 1 fill byte.
void memmove_band() {
    uint8_t* vram = pc::machine().vram;
    for (int base = 5 * 320; base < 20 * 320; base += 80) {
        for (int bank = 0; bank < 2 * pc::kBankSize; bank += pc::kBankSize) {
            std::memmove(vram + bank + base + 20, vram + bank + base + 21, 44);
            vram[bank + base + 64] = 0;
        }
    }
    benchmark::ClobberMemory();
}

void put_ship() {
    game::put_sprite(26, 101, game::img_ship);
    benchmark::ClobberMemory();
}

// The floor for the ship: its 16 bytes copied in one go.
void memcpy_ship() {
    const uint8_t* src = game::img_ship + 4;
    benchmark::DoNotOptimize(src);
    std::memcpy(pc::machine().vram + 4026, src, 16);
    benchmark::ClobberMemory();
}

// x_floor: this routine's time over the floor's, both measured again right after the timed loop.
void BM_scroll_window_band(benchmark::State& state) {
    open_play_screen();
    for (auto _ : state) scroll_band();
    state.SetBytesProcessed(state.iterations() * 60 * 2 * 45);
    state.counters["x_memmove"] = ns_per_call(scroll_band, state.iterations()) /
                                  ns_per_call(memmove_band, state.iterations());
}
BENCHMARK(BM_scroll_window_band);

void BM_memmove_band(benchmark::State& state) {
    open_play_screen();
    for (auto _ : state) memmove_band();
    state.SetBytesProcessed(state.iterations() * 60 * 2 * 45);
}
BENCHMARK(BM_memmove_band);

void BM_put_sprite_ship(benchmark::State& state) {
    open_play_screen();
    for (auto _ : state) put_ship();
    state.counters["x_memcpy"] =
        ns_per_call(put_ship, state.iterations()) / ns_per_call(memcpy_ship, state.iterations());
}
BENCHMARK(BM_put_sprite_ship);

void BM_memcpy_16(benchmark::State& state) {
    open_play_screen();
    for (auto _ : state) memcpy_ship();
}
BENCHMARK(BM_memcpy_16);

void BM_fill_cave(benchmark::State& state) {
    open_play_screen();
    game::g.phase = 5;
    game::g.cave_gap = 60;
    game::g.cave_shift = 20;
    game::g.half_step = 1;
    for (auto _ : state) {
        game::g.profile_pos = 90;
        game::fill_cave();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_fill_cave);

// Phase 5: floor, ceiling and, over a quarter of every section, the island.
void BM_add_cave_column(benchmark::State& state) {
    open_play_screen();
    game::g.phase = 5;
    game::g.cave_gap = 60;
    game::g.cave_shift = 20;
    game::g.half_step = 1;
    game::g.profile_pos = 0;
    for (auto _ : state) {
        game::add_cave_column();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_add_cave_column);

}  // namespace
