// Whole games through the executable, checked from the trace and the screen dumps: sections,
// depots, refuelling, running dry, the loss and restart of a section, shooting, enemy contact,
// Esc and the play-again question. The keys that steer the ship are found by flying the same
// seed in-process first, with a pilot that reads the screen the way the game's own tests do.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "flow/game_main.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "state/game_state.h"
#include "state/trace_line.h"
#include "support/run_exe.h"
#include "support/screen_checks.h"
#include "support/test_host.h"

namespace fs = std::filesystem;
using game::g;

namespace {

// ---- The trace ---------------------------------------------------------------------------------

struct Frame {
    int frame = 0, phase = 0, section = 0, profile_pos = 0, half_step = 0, ship_x = 0, ship_y = 0;
    int key = 0, lives = 0, fuel_used = 0, depot_x = 0, depot_y = 0;
    long score = 0, shown_score = 0;
    std::array<int, 4> a{}, b{};  // x, y, kind, timer
    int floor_top = 0, ceiling_bottom = 0, progress_x = 0, tone = 0;
};

long number_after(const std::string& line, const std::string& name, size_t index = 0) {
    size_t at = line.find("\"" + name + "\":");
    if (at == std::string::npos) throw std::runtime_error("no " + name + " in " + line);
    at += name.size() + 3;
    if (line[at] == '[') ++at;
    for (size_t i = 0; i < index; ++i) at = line.find(',', at) + 1;
    return std::stol(line.substr(at));
}

Frame parse_frame(const std::string& line) {
    Frame f;
    auto n = [&line](const char* name) { return static_cast<int>(number_after(line, name)); };
    f.frame = n("frame"), f.phase = n("phase"), f.section = n("section");
    f.profile_pos = n("profile_pos"), f.half_step = n("half_step");
    f.ship_x = n("ship_x"), f.ship_y = n("ship_y"), f.key = n("key"), f.lives = n("lives");
    f.score = number_after(line, "score"), f.shown_score = number_after(line, "shown_score");
    f.fuel_used = n("fuel_used"), f.depot_x = n("depot_x"), f.depot_y = n("depot_y");
    for (size_t i = 0; i < 4; ++i) {
        f.a[i] = static_cast<int>(number_after(line, "enemy_a", i));
        f.b[i] = static_cast<int>(number_after(line, "enemy_b", i));
    }
    f.floor_top = n("floor_top"), f.ceiling_bottom = n("ceiling_bottom");
    f.progress_x = n("progress_x"), f.tone = n("tone");
    return f;
}

std::vector<Frame> parse_trace(const std::vector<std::string>& lines) {
    std::vector<Frame> frames;
    for (const auto& l : lines) frames.push_back(parse_frame(l));
    return frames;
}

// ---- The pilot ---------------------------------------------------------------------------------

// The pilot flies up and down only, so the ship stays at its start x. It looks at the screen at
// the end of a frame, where everything in the scrolled band is 4 pixels further left in each
// frame to come, and tests the ship's probe points and the enemy boxes against it. A key it
// presses now is read in the next frame and moves the ship at that frame's end, so the ship
// meets the picture at its new row from the frame after next on.
constexpr int kShipX = 105;
constexpr int kTopLane = 45;      // the highest row the Up key reaches
constexpr int kBottomLane = 153;  // the lowest whose probe rows still scroll
constexpr int kLanes = (kBottomLane - kTopLane) / 4 + 1;
constexpr int kHorizon = 30;  // frames; what enters at the right edge later cannot reach the ship

struct Orders {
    bool fly = false;         // steer at all
    bool take_depot = false;  // fly into the depot on the screen
    bool shoot = false;       // line up with an enemy ahead and fire
    bool ram = false;         // fly into an enemy
};

class Pilot {
  public:
    std::optional<test::Key> decide(const Orders& o) {
        if (!o.fly || g.fuel_used >= 195 || g.ship_x != kShipX) return std::nullopt;
        int y0 = g.ship_y;
        if (y0 < kTopLane || y0 > kBottomLane || (y0 - kTopLane) % 4 != 0) return std::nullopt;
        int l0 = (y0 - kTopLane) / 4;

        std::array<bool, kLanes> goal{};
        bool any_goal = false;
        target_ = -1;        // the enemy slot the pilot is after: 0 A, 1 B
        int collect_t = -1;  // the frame in which the depot meets the nose probe
        if (o.take_depot && g.depot_x > kShipX + 19) {
            collect_t = (g.depot_x - (kShipX + 15)) / 4;
            for (int l = 0; l < kLanes; ++l) {
                int row = lane_y(l) + 3 - g.depot_y;  // the depot's row at the nose probe
                goal[l] = row >= 1 && row <= 5;       // its second column is red there
                any_goal = any_goal || goal[l];
            }
        }
        if ((o.shoot || o.ram) && !any_goal) {
            // A shot needs the enemy ahead of the nose in the next frame and time to line up;
            // a ram follows its enemy until it has passed.
            int ahead = o.shoot ? kShipX + 24 : kShipX - 8;
            for (int s = 0; s < 2; ++s) {
                if (o.shoot && ey(s) - 2 == y0 && ex(s) - 4 > kShipX + 16) return test::key_space();
                if (ex(s) <= ahead) continue;
                if (target_ < 0 || ex(s) < ex(target_)) target_ = s;
            }
            for (int l = 0; target_ >= 0 && l < kLanes; ++l) {
                goal[l] = lane_y(l) == ey(target_) - 2 || (o.ram && lane_y(l) == ey(target_) + 2);
                any_goal = any_goal || goal[l];
            }
        }
        read_screen();

        // cost[l]: of the best way on from lane l at frame t; an earlier crash costs more.
        std::array<long, kLanes> next{}, cost{};
        for (int t = kHorizon; t >= 2; --t) {
            for (int l = 0; l < kLanes; ++l) {
                if (t == collect_t && goal[l]) {
                    cost[l] = 0;
                } else if (lost(l, t, goal[l])) {
                    cost[l] = 1000L * (kHorizon + 1 - t);
                } else {
                    long best = next[l];
                    if (l > 0) best = std::min(best, next[l - 1]);
                    if (l + 1 < kLanes) best = std::min(best, next[l + 1]);
                    cost[l] = best + preference(l, l0, goal, any_goal);
                }
            }
            next = cost;
        }
        int best_d = 0;
        for (int d : {-1, 1})
            if (l0 + d >= 0 && l0 + d < kLanes && next[l0 + d] < next[l0 + best_d]) best_d = d;
        if (best_d < 0) return test::key_up();
        if (best_d > 0) return test::key_down();
        return std::nullopt;
    }

  private:
    static int lane_y(int l) { return kTopLane + 4 * l; }
    static int ex(int s) { return s ? g.enemy_b_x : g.enemy_a_x; }
    static int ey(int s) { return s ? g.enemy_b_y : g.enemy_a_y; }

    static long preference(int l, int l0, const std::array<bool, kLanes>& goal, bool any_goal) {
        if (!any_goal) return std::abs(l - l0);
        int nearest = kLanes;
        for (int k = 0; k < kLanes; ++k)
            if (goal[k]) nearest = std::min(nearest, std::abs(k - l));
        return 10L * nearest;
    }

    static bool inside(int x, int y, int left, int top, int w, int h) {
        return x >= left && x < left + w && y >= top && y < top + h;
    }

    // Rock colour where the picture does not move with the band (the ship is redrawn each
    // frame) left out, and the enemy the pilot is after marked.
    void read_screen() {
        for (int y = kTopLane - 1; y <= kBottomLane + 4; ++y)
            for (int x = kShipX; x < 256; ++x) {
                int c = pc::read_pixel(x, y);
                if (inside(x, y, g.ship_old_x / 4 * 4, g.ship_old_y, 16, 4)) c = 0;
                if (c && target_ >= 0 && inside(x, y, ex(target_), ey(target_), 4, 4)) c = 4;
                colour_[y][x] = static_cast<uint8_t>(c);
            }
    }

    // The ship in lane l is lost in frame t: an enemy box, or rock at a rock probe point.
    bool lost(int l, int t, bool goal_lane) const {
        int y = lane_y(l);
        for (int s = 0; s < 2; ++s) {
            if (goal_lane && s == target_) continue;
            int x = ex(s) - 4 * t;
            if (x < kShipX + 17 && x > kShipX - 7 && ey(s) < y + 4 && ey(s) > y - 5) return true;
        }
        const int probes[4][2] = {{17, 3}, {4, -1}, {4, 4}, {10, 4}};
        for (const auto& p : probes) {
            int x = kShipX + p[0] + 4 * t;
            if (x >= 256) continue;
            int c = colour_[y + p[1]][x];
            if (c == 1 || (c == 4 && !goal_lane)) return true;
        }
        return false;
    }

    int target_ = -1;
    uint8_t colour_[200][256] = {};
};

// ---- Flying a seed in-process ------------------------------------------------------------------

struct Flight {
    std::vector<std::string> trace;  // the trace lines the executable should write
    std::string keys;                // its key script
};

const char* key_name(test::Key k) {
    if (k.scan == 72) return "up";
    if (k.scan == 80) return "down";
    return "space";
}

// Plays a game from the title at speed 9 with the seed, the pilot taking orders from `orders`
// (given the frames so far) at the end of every frame, until the game waits for a key that is
// not given: the play-again question, or the phase 2 screen.
Flight fly(int seed, const std::function<Orders(const std::vector<Frame>&)>& orders) {
    test::TestHost host;
    test::fresh_machine(host, pc::Adapter::vga, pc::MachineKind::pc);  // the executable's default
    pc::set_data_dirs({});
    pc::set_seed_override(seed);
    host.blocking_keys = {test::key_char('x'), test::key_char('9'), test::key_char('x')};
    host.max_frames = 4000;  // a pilot that never ends the game fails the scenario
    Flight flight;
    flight.keys = "x 9 x";
    std::vector<Frame> frames;
    auto pilot = std::make_unique<Pilot>();
    host.on_frame = [&] {
        flight.trace.push_back(game::trace_line(host.frames));
        frames.push_back(parse_frame(flight.trace.back()));
        if (auto k = pilot->decide(orders(frames))) {
            pc::push_key(k->character, k->scan);
            flight.keys += " @f" + std::to_string(host.frames) + " " + key_name(*k);
        }
    };
    try {
        game::main();
    } catch (const pc::ProcessExit&) {
    }
    pc::set_seed_override(-1);
    pc::set_host(nullptr);
    return flight;
}

// ---- The executable ----------------------------------------------------------------------------

using Outcome = test::ExeOutcome;
using test::lines_of;
using test::slurp;

class E2e : public test::ExeTest {
  protected:
    // Runs the executable in this test's directory, stdin and stdout closed.
    Outcome run(const std::vector<std::string>& args) { return test::run_exe(dir_, args); }

    std::vector<std::string> trace_lines() { return lines_of(slurp(dir_ / "t.jsonl")); }

    // Puts a video memory dump of this run into the machine, for the screen checks.
    void show(const std::string& name) {
        EXPECT_TRUE(test::load_vram_dump(slurp(dir_ / name))) << name;
    }
};

// The progress bar's column at x: every row 182..194 in colour.
bool bar_column(int x, int colour) {
    for (int y = 182; y <= 194; ++y)
        if (pc::read_pixel(x, y) != colour) return false;
    return true;
}

constexpr const char* kPlayAgain = "Would you like to play again (Y/N)?";

bool lost_ship(const std::vector<Frame>& t, size_t i) {
    return i > 0 && t[i].lives == t[i - 1].lives - 1 && t[i].key == 255;
}

// A refuel at a depot: the tank is full again within a frame of play.
bool refuelled(const std::vector<Frame>& t, size_t i) {
    return i > 0 && t[i].fuel_used == 0 && t[i - 1].fuel_used > 0 && t[i].lives == t[i - 1].lives;
}

int count_refuels(const std::vector<Frame>& t) {
    int n = 0;
    for (size_t i = 0; i < t.size(); ++i) n += refuelled(t, i);
    return n;
}

// ---- Scenarios ---------------------------------------------------------------------------------

// The first ship passes the 75 depot of its first tank and takes the one at 155, takes the 75
// depot of its second tank, runs its third dry and sinks onto the floor. The other ships are
// left alone until none is left.
TEST_F(E2e, SectionsDepotsRefuelRunningDryAndTheRestartOfASection) {
    const int seed = 7;
    Flight flight = fly(seed, [](const std::vector<Frame>& t) {
        Orders o;
        o.fly = t.back().lives == 4;
        int refuels = count_refuels(t);
        int placed_at = 0;  // fuel_used when the depot on the screen was placed
        for (const Frame& f : t)
            if (f.depot_x == 236) placed_at = f.fuel_used;
        o.take_depot = (refuels == 0 && placed_at == 155) || (refuels == 1 && placed_at == 75);
        return o;
    });
    std::vector<Frame> plan = parse_trace(flight.trace);
    size_t crash = 0;
    for (size_t i = 0; i < plan.size() && !crash; ++i)
        if (lost_ship(plan, i)) crash = i;
    ASSERT_GT(crash, 0u) << flight.keys;
    int crash_frame = plan[crash].frame;

    Outcome r = run({"--headless", "--seed", std::to_string(seed), "--keys", flight.keys, "--trace",
                     "t.jsonl", "--shot", std::to_string(crash_frame - 1) + ":before.bin", "--shot",
                     std::to_string(crash_frame) + ":after.bin", "--dump-screen", "end.bin"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("korvane: headless: key script ended"), std::string::npos) << r.err;
    std::vector<std::string> lines = trace_lines();
    ASSERT_EQ(lines, flight.trace) << "the executable and the in-process game differ";
    std::vector<Frame> t = parse_trace(lines);
    ASSERT_EQ(t[crash].frame, crash_frame);

    // Sections: 238 frames each from the start of the game, entry 118 then the wrap to 0.
    std::vector<int> advances;
    for (size_t i = 1; i < crash; ++i)
        if (t[i].section != t[i - 1].section) {
            EXPECT_EQ(t[i].section, t[i - 1].section + 1);
            EXPECT_EQ(t[i - 1].profile_pos, 118);
            EXPECT_EQ(t[i].profile_pos, 0);
            advances.push_back(t[i].frame);
        }
    EXPECT_EQ(advances, (std::vector<int>{238, 476})) << flight.keys;

    // Depots: placed only at 75 and 155, and the first ship refuelled from both kinds.
    std::vector<int> placed, taken;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].depot_x == 236) {
            EXPECT_TRUE(t[i].fuel_used == 75 || t[i].fuel_used == 155) << t[i].frame;
            placed.push_back(t[i].fuel_used);
        }
        if (refuelled(t, i)) {
            EXPECT_EQ(t[i].depot_x, 0) << "the depot ends when collected, frame " << t[i].frame;
            taken.push_back(t[i - 1].fuel_used + 1);
            if (i < crash) {
                EXPECT_EQ(t[i].lives, 4);
            }
        }
    }
    EXPECT_NE(std::count(placed.begin(), placed.end(), 75), 0);
    EXPECT_NE(std::count(placed.begin(), placed.end(), 155), 0);
    ASSERT_GE(taken.size(), 2u) << flight.keys;
    EXPECT_GT(taken[0], 155);  // the first tank was nearly dry
    EXPECT_LT(taken[1], 155);

    // Running dry: no steering from 195 on, 4 rows down every third frame, until the rock.
    size_t dry = 0;
    for (size_t i = 0; i < crash && !dry; ++i)
        if (t[i].fuel_used == 195) dry = i;
    ASSERT_GT(dry, 0u);
    for (size_t i = dry; i <= crash; ++i) {
        int sink = t[i].fuel_used % 3 == 0 ? 4 : 0;
        EXPECT_EQ(t[i].ship_y - t[i - 1].ship_y, sink) << "frame " << t[i].frame;
        EXPECT_EQ(t[i].fuel_used, t[i - 1].fuel_used + 1);
    }
    EXPECT_GT(t[crash].ship_y, t[dry].ship_y);
    EXPECT_EQ(t[crash].score, t[crash - 1].score) << "lost on rock, not to an enemy";
    EXPECT_EQ(t[crash].profile_pos, 90);
    EXPECT_EQ(t[crash].section, 3);

    // The restart: a full tank, the ship at its start, the same section from its entry 0.
    const Frame& again = t[crash + 1];
    EXPECT_EQ(again.section, t[crash].section);
    EXPECT_EQ(again.fuel_used, 1);
    EXPECT_EQ(again.profile_pos, t[crash].half_step == 1 ? 0 : 1);
    EXPECT_EQ(again.ship_x, 105);
    EXPECT_EQ(again.ship_y, 69);
    EXPECT_EQ(again.depot_x, -4);

    // The progress bar: the third section's columns are gone, the first two stay red.
    int section_left = 93 + 60;
    int reached = 93 + t[crash - 1].progress_x;
    ASSERT_GT(reached, section_left);
    show("before.bin");
    std::vector<int> middle_row;  // rows 187..189 are left as they are by the dashed dividers
    for (int x = section_left; x <= reached; ++x) EXPECT_TRUE(bar_column(x, 2)) << x;
    for (int x = 93; x < section_left; ++x) middle_row.push_back(pc::read_pixel(x, 188));
    show("after.bin");
    for (int x = section_left; x <= reached; ++x) EXPECT_TRUE(bar_column(x, 0)) << x;
    for (int x = 93; x < section_left; ++x) {
        bool divider = x == 122 || x == 152;
        EXPECT_EQ(pc::read_pixel(x, 183), divider ? 1 : 2) << x;
        EXPECT_EQ(pc::read_pixel(x, 188), middle_row[x - 93]) << x;
    }

    // The game ends with the last ship; the play-again question waits for a key.
    EXPECT_EQ(t.back().lives, -1);
    EXPECT_EQ(t.back().key, 255);
    show("end.bin");
    EXPECT_TRUE(test::text_at(25, 80, kPlayAgain, 2));
}

// Which slot the laser destroyed in frame i (0 A, 1 B), with the score raised by its points;
// -1 if none.
int shot_down(const std::vector<Frame>& t, size_t i) {
    const long points[3] = {50, 25, 100};
    for (int s = 0; i > 0 && s < 2; ++s) {
        const auto& now = s ? t[i].b : t[i].a;
        const auto& was = s ? t[i - 1].b : t[i - 1].a;
        if (now[0] == 1 && now[1] == 1 && was[0] > 1 && now[2] == was[2] &&
            t[i].score - t[i - 1].score == points[now[2]])
            return s;
    }
    return -1;
}

bool spawned(const std::array<int, 4>& slot) {
    return slot[0] == 252 && slot[3] == 1;
}

// The first ship dodges and shoots until it has destroyed an enemy, then flies into one.
TEST_F(E2e, AGameOfShootingAndRammingUntilNoShipIsLeft) {
    const int seed = 11;
    Flight flight = fly(seed, [](const std::vector<Frame>& t) {
        bool hit = false;
        for (size_t i = 1; i < t.size(); ++i) hit = hit || shot_down(t, i) >= 0;
        Orders o;
        o.fly = t.back().lives == 4;
        o.shoot = !hit;
        o.ram = hit;
        return o;
    });
    Outcome r = run({"--headless", "--seed", std::to_string(seed), "--keys", flight.keys, "--trace",
                     "t.jsonl", "--dump-screen", "end.bin"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("korvane: headless: key script ended"), std::string::npos) << r.err;
    std::vector<std::string> lines = trace_lines();
    ASSERT_EQ(lines, flight.trace) << "the executable and the in-process game differ";
    std::vector<Frame> t = parse_trace(lines);

    // A new game from the title: phase 1, five ships, no score.
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0].frame, 1);
    EXPECT_EQ(t[0].phase, 1);
    EXPECT_EQ(t[0].section, 1);
    EXPECT_EQ(t[0].lives, 4);
    EXPECT_EQ(t[0].score, 0);

    int spawns_a = 0, spawns_b = 0, hits = 0, rammed = 0, losses = 0;
    size_t first_hit = 0, first_ram = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        spawns_a += spawned(t[i].a);
        spawns_b += spawned(t[i].b);
        if (shot_down(t, i) >= 0 && !hits++) first_hit = i;
        if (lost_ship(t, i)) {
            ++losses;
            // Any loss frees both slots; an enemy's contact still scores 10.
            EXPECT_EQ(t[i].a[0], 1);
            EXPECT_EQ(t[i].b[0], 1);
            EXPECT_EQ(t[i].profile_pos, 90);
            if (t[i].score == t[i - 1].score + 10 && !rammed++) first_ram = i;
        }
        EXPECT_EQ(t[i].shown_score, t[i].score) << "shown within the frame, frame " << t[i].frame;
    }
    EXPECT_GT(spawns_a, 0);
    EXPECT_GT(spawns_b, 0);
    ASSERT_GT(hits, 0) << flight.keys;
    ASSERT_GT(rammed, 0) << flight.keys;
    EXPECT_LT(first_hit, first_ram);
    EXPECT_EQ(t[first_hit].lives, 4);
    EXPECT_EQ(t[first_ram].lives, 3) << flight.keys;

    // Five ships lost, the game over, the question on the screen.
    EXPECT_EQ(losses, 5);
    EXPECT_EQ(t.back().lives, -1);
    show("end.bin");
    EXPECT_TRUE(test::text_at(25, 80, kPlayAgain, 2));
}

// One ship flies the whole of phase 1, taking every depot; the phase 2 screen waits for a key.
TEST_F(E2e, ThePhaseIsCompleteAfterFiveSections) {
    const int seed = 3;
    Flight flight = fly(seed, [](const std::vector<Frame>& t) {
        Orders o;
        o.fly = t.back().lives == 4;
        o.take_depot = true;
        return o;
    });
    Outcome r = run({"--headless", "--seed", std::to_string(seed), "--keys", flight.keys, "--trace",
                     "t.jsonl", "--dump-screen", "end.bin"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("korvane: headless: key script ended"), std::string::npos) << r.err;
    std::vector<std::string> lines = trace_lines();
    ASSERT_EQ(lines, flight.trace) << "the executable and the in-process game differ";
    std::vector<Frame> t = parse_trace(lines);

    std::vector<int> advances;
    for (size_t i = 1; i < t.size(); ++i) {
        EXPECT_EQ(t[i].lives, 4) << "frame " << t[i].frame << "\n" << flight.keys;
        EXPECT_EQ(t[i].phase, 1);
        if (t[i].section != t[i - 1].section) advances.push_back(t[i].frame);
    }
    EXPECT_EQ(advances, (std::vector<int>{238, 476, 714, 952, 1190}));
    ASSERT_EQ(t.size(), 1190u);
    EXPECT_EQ(t.back().section, 6);
    EXPECT_GE(count_refuels(t), 5);

    show("end.bin");
    EXPECT_TRUE(test::text_at(130, 85, "PHASE", 3));
    EXPECT_TRUE(test::text_at(180, 85, "2", 3));
    EXPECT_TRUE(test::text_at(60, 180, "Press any key to continue.", 2));
    for (int x = 123; x <= 200; ++x) {
        EXPECT_EQ(pc::read_pixel(x, 81), 2) << x;
        EXPECT_EQ(pc::read_pixel(x, 97), 2) << x;
    }
}

struct EscCase {
    const char* keys;
    int max_frames;
    bool script_ends;
    size_t frames;
};

// Esc in frame 21 ends the game at once; the play-again answer decides what follows.
TEST_F(E2e, EscDuringPlayThenThePlayAgainQuestion) {
    const EscCase cases[] = {
        {"x 9 x @f20 esc n", -1, false, 21},  // the program ends by itself
        {"x 9 x @f20 esc N", -1, false, 21},
        {"x 9 x @f20 esc y", -1, true, 21},       // waits at the speed question
        {"x 9 x @f20 esc y 5 x", 30, false, 30},  // and plays a new game
    };
    std::vector<std::string> first_game;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        std::vector<std::string> args = {"--headless", "--seed",        "5",
                                         "--keys",     c.keys,          "--trace",
                                         "t.jsonl",    "--dump-screen", "end.bin"};
        if (c.max_frames > 0) {
            args.push_back("--max-frames");
            args.push_back(std::to_string(c.max_frames));
        }
        Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("key script ended") != std::string::npos, c.script_ends) << r.err;
        std::vector<std::string> lines = trace_lines();
        ASSERT_EQ(lines.size(), c.frames);
        std::vector<Frame> t = parse_trace(lines);
        EXPECT_EQ(t[20].key, 27);
        EXPECT_EQ(t[20].phase, 1);
        EXPECT_EQ(t[20].section, 1);
        EXPECT_EQ(t[20].profile_pos, 10);  // 21 columns: no fly-out, no section change
        lines.resize(21);
        if (first_game.empty()) first_game = lines;
        EXPECT_EQ(lines, first_game);

        show("end.bin");
        if (c.script_ends) {
            EXPECT_TRUE(test::text_at(40, 70, "Enter the game speed (0-9)?", 1));
            EXPECT_TRUE(test::text_at(44, 90, "(0 is slowest, 9 is fastest)", 1));
        }
        if (t.size() > 21) {
            // A new game: from the start of phase 1 with five ships.
            const Frame& f = t[21];
            EXPECT_EQ(f.frame, 22);
            EXPECT_EQ(f.phase, 1);
            EXPECT_EQ(f.section, 1);
            EXPECT_EQ(f.lives, 4);
            EXPECT_EQ(f.score, 0);
            EXPECT_EQ(f.fuel_used, 1);
            EXPECT_EQ(f.ship_x, 105);
            EXPECT_EQ(f.ship_y, 69);
            EXPECT_EQ(f.key, 13);
            EXPECT_TRUE(test::text_at(140, 5, "PHASE", 2));
            EXPECT_TRUE(test::text_at(190, 5, "1", 3));
        }
    }
}

}  // namespace
