// The per-frame screen work written straight into video memory (the band scroll and the ship's
// blit) beside plain memmove/memcpy of the same bytes, and the cave's column drawing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "cave/cave.h"
#include "flow/game_state.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "screen/images.h"
#include "screen/put_sprite.h"
#include "screen/scroll_window.h"

namespace {

void open_play_screen() {
    pc::reset_machine();
    game::reset_game_state();
    int16_t driver = pc::CGA, mode = pc::CGAC2;
    pc::initgraph(&driver, &mode, "");
    pc::setfillstyle(pc::SOLID_FILL, 1);
    for (int i = 0; i < pc::kVramSize; ++i) pc::machine().vram[i] = static_cast<uint8_t>(i * 37);
}

void BM_scroll_window_band(benchmark::State& state) {
    open_play_screen();
    for (auto _ : state) {
        game::scroll_window(1, 1, 5, 20, 19, 64, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 60 * 2 * 45);
}
BENCHMARK(BM_scroll_window_band);

// The floor for the scroll: the same 60 line pairs x 2 banks of 44 moved bytes and 1 fill byte.
void BM_memmove_band(benchmark::State& state) {
    open_play_screen();
    uint8_t* vram = pc::machine().vram;
    for (auto _ : state) {
        for (int base = 5 * 320; base < 20 * 320; base += 80) {
            for (int bank = 0; bank < 2 * pc::kBankSize; bank += pc::kBankSize) {
                std::memmove(vram + bank + base + 20, vram + bank + base + 21, 44);
                vram[bank + base + 64] = 0;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 60 * 2 * 45);
}
BENCHMARK(BM_memmove_band);

void BM_put_sprite_ship(benchmark::State& state) {
    open_play_screen();
    for (auto _ : state) {
        game::put_sprite(26, 101, game::img_ship);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_put_sprite_ship);

// The floor for the ship: its 16 bytes copied in one go.
void BM_memcpy_16(benchmark::State& state) {
    open_play_screen();
    uint8_t* vram = pc::machine().vram;
    const uint8_t* src = game::img_ship + 4;
    for (auto _ : state) {
        benchmark::DoNotOptimize(src);
        std::memcpy(vram + 4026, src, 16);
        benchmark::ClobberMemory();
    }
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
