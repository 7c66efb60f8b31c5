// Whole frames of play and the contact test, in-process behind a host whose delays cost
// nothing. The busy frame has both enemies on the playfield, a depot standing on the floor,
// the laser fired (it destroys enemy B) and enemy A's shot traced and drawn.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "flow/game_main.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "play/contact.h"
#include "play/frame_loop.h"
#include "play/fuel.h"
#include "screen/images.h"
#include "screen/put_sprite.h"
#include "state/game_state.h"

namespace {

using game::g;

struct Stop {};

// Answers every prompt with '9' (no frame delay), stops the game at the end of frame
// `stop_after`, or (stop_after 0) ends play_section after every frame with Esc.
class BenchHost : public pc::Host {
  public:
    int64_t frames = 0;
    int64_t stop_after = 0;

    void wait_until(int64_t) override {}
    void poll() override {}
    void wait_key() override { pc::push_key('9', 10); }
    int64_t key_time_us() override { return 0; }
    void speaker(int64_t, uint16_t, uint16_t) override {}
    void frame_end() override {
        ++frames;
        if (stop_after > 0 && frames >= stop_after) throw Stop{};
        if (stop_after == 0) g.key = 27;
    }
};

// The machine, the game state and the depot's saved background, as a scene starts.
struct Scene {
    pc::Machine machine;
    game::GameState state;
    std::array<uint8_t, game::kDepotUnderSize> under;

    void restore() const {
        pc::machine() = machine;
        uint8_t* block = g.depot_under;
        g = state;
        g.depot_under = block;
        std::memcpy(g.depot_under, under.data(), under.size());
    }
};

BenchHost bench_host;

// A phase-1 game played for 40 frames with no keys, then set busy: enemy A (kind 2, which
// fires every frame) ahead and below, enemy B (kind 1) on the laser row, a depot just placed
// at the right edge, and the space bar pressed.
const Scene& busy_scene(bool fire) {
    static Scene scenes[2];
    static bool made[2] = {false, false};
    Scene& s = scenes[fire];
    if (made[fire]) return s;

    pc::reset_machine();
    game::reset_game_state();
    bench_host = BenchHost{};
    bench_host.stop_after = 40;
    pc::set_host(&bench_host);
    pc::set_seed_override(1234);
    try {
        game::main();
    } catch (const Stop&) {
    }

    g.enemy_a_kind = 2;
    g.enemy_a_x = 200;
    g.enemy_a_y = 111;
    g.enemy_a_timer = 10;
    game::put_sprite(static_cast<int16_t>(g.enemy_a_x / 4), g.enemy_a_y, game::img_enemy2);
    g.enemy_b_kind = 1;
    g.enemy_b_x = 160;
    g.enemy_b_y = static_cast<int16_t>(g.ship_y + 2);
    g.enemy_b_timer = 10;
    game::put_sprite(static_cast<int16_t>(g.enemy_b_x / 4), g.enemy_b_y, game::img_enemy1);
    g.fuel_used = 75;
    game::place_depot();
    g.fuel_used = 80;
    g.fire_threshold = fire ? -1 : 99;
    g.key = fire ? 32 : 13;

    s.machine = pc::machine();
    s.state = g;
    std::memcpy(s.under.data(), g.depot_under, s.under.size());
    made[fire] = true;
    bench_host.stop_after = 0;
    return s;
}

void run_frames(benchmark::State& state, bool fire) {
    const Scene& scene = busy_scene(fire);
    // Only the frame is timed: putting the scene back (some 20 KB) is not part of it, and
    // pausing the benchmark's own clocks would cost more than the frame's small parts.
    for (auto _ : state) {
        scene.restore();
        benchmark::ClobberMemory();
        auto start = std::chrono::steady_clock::now();
        game::play_section();
        benchmark::ClobberMemory();
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    // The scene must stay what it claims to be: B shot down, A's shot fired, the depot kept.
    if (fire && (g.enemy_b_x != 1 || g.score != scene.state.score + 25 || g.lives != 4))
        state.SkipWithError("the busy frame did not go as set up");
}

// One pass of the frame loop (with play_section's five progress dividers) in the busy scene.
void BM_frame_busy(benchmark::State& state) {
    run_frames(state, true);
}
BENCHMARK(BM_frame_busy)->UseManualTime();

// The same scene with nothing fired: scroll, ship, spawns, gauge, cave column, contact.
void BM_frame_quiet(benchmark::State& state) {
    run_frames(state, false);
}
BENCHMARK(BM_frame_quiet)->UseManualTime();

// The contact test when nothing touches the ship: all nine probe points are read.
void BM_check_ship_contact(benchmark::State& state) {
    busy_scene(false).restore();
    for (auto _ : state) {
        game::check_ship_contact();
        benchmark::ClobberMemory();
    }
    if (g.key == 255) state.SkipWithError("the ship touched something");
}
BENCHMARK(BM_check_ship_contact);

}  // namespace
