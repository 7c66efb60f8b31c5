// Long random play, in-process: many seeded games with made-up keys (some wild, some steered by
// a simple pilot that reads the screen ahead of the ship, so that later phases are reached),
// the game's invariants checked after every frame, and every program run recorded and played
// back from its recording, frame for frame the same. KORVANE_SOAK_FRAMES sets the frames in all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "flow/game_main.h"
#include "host/shared/recording_hosts.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "screen/put_sprite.h"
#include "state/game_state.h"
#include "support/soak_host.h"

namespace {

using game::g;

constexpr int64_t kDefaultFrames = 200'000;
constexpr int64_t kFramesPerSeed = 12'500;

int64_t soak_frames() {
    const char* env = std::getenv("KORVANE_SOAK_FRAMES");
    if (!env || !*env) return kDefaultFrames;
    long long n = std::strtoll(env, nullptr, 10);
    return n > 0 ? n : kDefaultFrames;
}

soak::Key key(uint8_t character, uint8_t scan) {
    return soak::Key{character, scan};
}

const soak::Key kUp = key(0, 72), kDown = key(0, 80), kLeft = key(0, 75), kRight = key(0, 77),
                kSpace = key(' ', 57), kEsc = key(27, 1);

soak::Key digit(int n) {
    return key(static_cast<uint8_t>('0' + n), static_cast<uint8_t>(n == 0 ? 11 : n + 1));
}

// Makes up the keys of one soak run. `noise` is the share of frames played at random: 1 is all
// wild, small values leave most frames to the pilot.
class Player {
  public:
    Player(uint64_t seed, double noise) : random_(seed), noise_(noise) {}

    // Prompts and picture screens: mostly digits and 'y', now and then something else, which
    // a prompt must refuse and ask again. A rare 'n' ends the program.
    soak::Key answer() {
        int p = random_.below(1000);
        if (p < 480) return digit(random_.below(10));
        if (p < 900) return key('y', 21);
        if (p < 905) return key('n', 49);
        if (p < 920) return kEsc;
        if (p < 940) return key('Y', 21);
        if (p < 960) return kSpace;
        return key(static_cast<uint8_t>('a' + random_.below(26)), 30);
    }

    void frame_keys(std::vector<soak::Key>& out) {
        // Esc now and then; rarely in a careful game, so that it can go far.
        if (random_.chance(noise_ / 6000 + 1.0 / 60000)) {
            out.push_back(kEsc);
            return;
        }
        if (random_.chance(noise_)) {
            if (random_.chance(0.4)) return;
            // Right twice as often as left: a step right is 8 pixels and a step left 12, so
            // the ship wanders over the whole of its range, up to the right edge too.
            const soak::Key keys[] = {kUp, kDown, kLeft, kRight, kRight, kSpace};
            out.push_back(keys[random_.below(6)]);
            if (random_.chance(0.05)) out.push_back(keys[random_.below(6)]);  // dropped by the game
            return;
        }
        pilot(out);
    }

  private:
    // The ship's picture: where this frame drew it, before the move the frame's key made.
    static bool on_ship(int x, int y) {
        int left = g.ship_old_x / 4 * 4;
        return x >= left && x <= left + 15 && y >= g.ship_old_y && y <= g.ship_old_y + 3;
    }
    bool on_depot(int x, int y) const {
        return seeking_depot_ && x >= g.depot_x - 1 && x <= g.depot_x + 8 && y >= g.depot_y - 1 &&
               y <= g.depot_y + 9;
    }

    // How many pixels the ship could fly on rows y - 2 .. y + 5 (next frame's place) before it
    // meets anything, read from the screen as it is now; 0 when an enemy would touch it at once.
    int clearance(int y) const {
        constexpr int kHorizon = 64;
        for (auto [ex, ey] :
             {std::pair{g.enemy_a_x, g.enemy_a_y}, std::pair{g.enemy_b_x, g.enemy_b_y}}) {
            if (ex >= 80 && ex - 4 > g.ship_x - 7 && ex - 4 < g.ship_x + 17 && ey > y - 5 &&
                ey < y + 4)
                return 0;
        }
        for (int c = 0; c < kHorizon; ++c) {
            int x = g.ship_x - 1 + c;
            if (x > 259) return kHorizon;
            for (int row = y - 2; row <= y + 5; ++row) {
                if (row < 20 || row > 172) return c;
                if (on_ship(x, row) || on_depot(x, row)) continue;
                if (pc::read_pixel(x, row) != 0) return c;
            }
        }
        return kHorizon;
    }

    void pilot(std::vector<soak::Key>& out) {
        const int sx = g.ship_x, sy = g.ship_y;
        for (auto [ex, ey] :
             {std::pair{g.enemy_a_x, g.enemy_a_y}, std::pair{g.enemy_b_x, g.enemy_b_y}}) {
            if (ex >= 80 && ex < 256 && ey - 2 == sy && ex > sx + 16) {
                out.push_back(kSpace);
                return;
            }
        }
        seeking_depot_ = g.fuel_used >= 60 && g.depot_x > sx + 4 && g.depot_x < 256;
        const int target = seeking_depot_ ? g.depot_y + 1 : -1;

        // Keep as much room ahead as there is, looking one and two moves up and down (a
        // second move costs a frame, 4 pixels of room); on the way to a depot, any move that
        // keeps the way to it open and brings the ship nearer its row will do.
        int best_dy = 0, best_score = -1000000;
        for (int dy : {0, -4, 4, -8, 8}) {
            if (sy + dy < 45) continue;
            int room = clearance(sy + dy) - (std::abs(dy) > 4 ? 4 : 0);
            int score = room * 4;
            if (target >= 0 && room >= std::min(60, g.depot_x - sx + 8))
                score = 1000 - std::abs(sy + dy - target);
            if (score > best_score) {
                best_score = score;
                best_dy = dy;
            }
        }
        if (best_dy < 0) out.push_back(kUp);
        if (best_dy > 0) out.push_back(kDown);
        if (best_dy == 0 && random_.chance(0.01))
            out.push_back(random_.chance(0.5) ? kLeft : kRight);
    }

    soak::Random random_;
    double noise_;
    bool seeking_depot_ = false;
};

// One program run as recorded: its recording (in the text that --record writes) and whether
// the frame budget, not the program, ended it.
struct ProgramRun {
    std::string recording;
    bool cut_by_budget = false;
};

// What the soak of one seed saw.
struct SoakRun {
    soak::SoakHost host;
    std::vector<ProgramRun> programs;
    std::vector<std::string> broken;  // the first few invariants found broken, with the frame
    int64_t broken_count = 0;
    std::vector<std::string> failures;  // the program ended in a way it must not
    int max_phase = 0;
    int64_t ships_lost = 0;
    int64_t points = 0;
};

void check_invariants(SoakRun& run) {
    auto fail = [&](const std::string& what) {
        if (run.broken.size() < 5)
            run.broken.push_back("frame " + std::to_string(run.host.frames) + ": " + what + "\n  " +
                                 run.host.traces.back());
        ++run.broken_count;
    };
    auto grid = [](int v, int m) { return ((v % 4) + 4) % 4 == m; };
    if (!grid(g.ship_x, 1) || !grid(g.ship_y, 1)) fail("ship off its grid");
    if (g.ship_x < 89 || g.ship_x > 229) fail("ship_x out of 89..229");
    if (g.enemy_a_x >= 80 && (!grid(g.enemy_a_x, 0) || !grid(g.enemy_a_y, 3)))
        fail("enemy A off its grid");
    if (g.enemy_b_x >= 80 && (!grid(g.enemy_b_x, 0) || !grid(g.enemy_b_y, 3)))
        fail("enemy B off its grid");
    if (g.profile_pos < 0 || g.profile_pos > 118) fail("profile_pos out of 0..118");
    if (g.lives > 5) fail("more than five spare ships");
    if (g.shown_score == g.score && (g.score < 0 || g.score > 99999)) fail("score out of 0..99999");
    if (game::put_sprite_violations != 0) fail("put_sprite left the screen");
    if (g.key != 13 && g.key != 27 && g.key != 255) fail("key not reset at the end of the frame");
    if (g.section < 1 || g.section > 6) fail("section out of 1..6");
    if (g.phase < 1 || g.phase > 11) fail("phase out of 1..11");
}

// A fresh PC behind `host` with the random source seeded from `seed`, as main sets it up, at
// the PC's pace.
void fresh_program(pc::Host& host, int32_t seed, pc::MachineKind kind = pc::MachineKind::pc) {
    pc::reset_machine(pc::Adapter::vga, kind);
    game::reset_game_state();
    pc::set_host(&host);
    pc::set_seed_override(seed);
}

// Runs the whole program once; true when the soak host's budget (or a replay that asked for a
// key it does not have) cut it short.
bool run_program(SoakRun& run) {
    bool cut = false;
    try {
        game::main();
    } catch (const soak::RunOver&) {
        cut = true;
    } catch (const pc::ProcessExit& e) {
        run.failures.push_back("the program ended with status " + std::to_string(e.status) +
                               " after frame " + std::to_string(run.host.frames));
        cut = true;
    }
    if (g.depot_under) pc::release(g.depot_under);
    g.depot_under = nullptr;
    pc::set_host(nullptr);
    pc::set_seed_override(-1);
    return cut;
}

void watch(SoakRun& run) {
    game::put_sprite_violations = 0;
    pc::set_data_dirs({KORVANE_BUILD_DIR "/data"});
    run.host.on_frame = [&run, last_score = int32_t{0}]() mutable {
        check_invariants(run);
        run.max_phase = std::max<int>(run.max_phase, g.phase);
        if (g.key == 255) ++run.ships_lost;
        if (g.score > last_score) run.points += g.score - last_score;
        last_score = g.score;
    };
}

// Plays `frames` frames of made-up keys, program run after program run, each one recorded.
void record(SoakRun& run, uint64_t seed, int64_t frames, double noise) {
    watch(run);
    run.host.max_frames = frames;
    auto player = std::make_shared<Player>(seed, noise);
    run.host.choose_wait_key = [player] { return player->answer(); };
    run.host.choose_frame_keys = [player](std::vector<soak::Key>& out) { player->frame_keys(out); };
    for (int64_t n = 0;; ++n) {
        const auto program_seed = static_cast<int32_t>((seed * 7919 + n * 104729) & 0xFFFF);
        host::RecordingHost recorder(run.host, program_seed, pc::Adapter::vga, pc::MachineKind::pc);
        fresh_program(recorder, program_seed);
        bool cut = run_program(run);
        run.programs.push_back({host::recording_text(recorder.recording()), cut});
        if (cut) break;
    }
    run.host.on_frame = nullptr;
}

// Plays the recordings of `recorded` back behind a host that gives no keys of its own.
void replay(SoakRun& run, const SoakRun& recorded) {
    watch(run);
    run.host.max_frames = recorded.host.max_frames;
    for (const ProgramRun& program : recorded.programs) {
        host::Recording rec;
        std::string error;
        if (!host::parse_recording(program.recording, "soak", rec, error)) {
            run.failures.push_back("the recording does not read back: " + error);
            break;
        }
        const int32_t program_seed = rec.seed;
        host::ReplayHost player(run.host, rec);
        fresh_program(player, program_seed, rec.machine);
        bool cut = run_program(run);
        run.programs.push_back({"", cut});
        if (!player.used_up()) run.failures.push_back("the replay left recorded keys unused");
        if (cut != program.cut_by_budget) {
            run.failures.push_back("a program run of the replay ended otherwise than recorded");
            break;
        }
    }
    run.host.on_frame = nullptr;
}

// The first frame (from 0) at which two runs differ, or -1.
int64_t first_difference(const soak::SoakHost& a, const soak::SoakHost& b) {
    size_t n = std::min(a.digests.size(), b.digests.size());
    for (size_t i = 0; i < n; ++i)
        if (a.digests[i] != b.digests[i]) return static_cast<int64_t>(i);
    return a.digests.size() == b.digests.size() ? -1 : static_cast<int64_t>(n);
}

std::string lines(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& line : v) s += line + "\n";
    return s;
}

TEST(Soak, RandomPlayKeepsTheInvariantsAndReplaysFrameForFrame) {
    const int64_t total = soak_frames();
    const int64_t seeds = std::max<int64_t>(1, (total + kFramesPerSeed - 1) / kFramesPerSeed);
    const double noise_levels[] = {1.0, 0.25, 0.05, 0.0};

    int64_t frames = 0, ships_lost = 0, points = 0, mismatches = 0, programs = 0;
    int max_phase = 0;
    for (int64_t i = 0; i < seeds; ++i) {
        const uint64_t seed = 1000 + static_cast<uint64_t>(i);
        const int64_t budget = std::min(kFramesPerSeed, total - frames);
        const double noise = noise_levels[i % 4];
        SCOPED_TRACE("seed " + std::to_string(seed) + ", noise " + std::to_string(noise));

        SoakRun rec;
        record(rec, seed, budget, noise);
        EXPECT_EQ(rec.host.frames, budget) << "the run stopped before its frames were played";
        EXPECT_EQ(rec.host.hangs, 0) << "the game waited without end";
        EXPECT_TRUE(rec.failures.empty()) << lines(rec.failures);
        EXPECT_EQ(rec.broken_count, 0) << lines(rec.broken);

        SoakRun rep;
        replay(rep, rec);
        const int64_t diff = first_difference(rec.host, rep.host);
        if (diff >= 0 || rep.host.asked > 0 || !rep.failures.empty()) {
            ++mismatches;
            std::string where;
            if (diff >= 0 && static_cast<size_t>(diff) < rec.host.traces.size() &&
                static_cast<size_t>(diff) < rep.host.traces.size())
                where = "\n  recorded: " + rec.host.traces[diff] +
                        "\n  replayed: " + rep.host.traces[diff];
            ADD_FAILURE() << "the replay parts from the recording at frame " << diff + 1
                          << (rep.host.asked ? " (the game waited for a key the recording "
                                               "does not have)"
                                             : "")
                          << where << "\n"
                          << lines(rep.failures);
        }

        frames += rec.host.frames;
        ships_lost += rec.ships_lost;
        points += rec.points;
        programs += static_cast<int64_t>(rec.programs.size());
        max_phase = std::max(max_phase, rec.max_phase);
        std::printf(
            "[ soak ] seed %llu noise %.2f: %lld frames, %zu program runs, phase %d "
            "reached, %lld ships lost, %lld points\n",
            static_cast<unsigned long long>(seed), noise, static_cast<long long>(rec.host.frames),
            rec.programs.size(), rec.max_phase, static_cast<long long>(rec.ships_lost),
            static_cast<long long>(rec.points));
    }
    std::printf(
        "[ soak ] %lld frames over %lld seeds and %lld program runs, each recorded and "
        "replayed: %lld replay mismatches\n",
        static_cast<long long>(frames), static_cast<long long>(seeds),
        static_cast<long long>(programs), static_cast<long long>(mismatches));
    EXPECT_EQ(frames, total);
    EXPECT_EQ(mismatches, 0);
    // A soak that never got past the prompts, never scored or never lost a ship proved nothing.
    EXPECT_GT(ships_lost, 0);
    EXPECT_GT(points, 0);
    if (total >= kDefaultFrames) {
        EXPECT_GE(max_phase, 3);
    }
}

}  // namespace
