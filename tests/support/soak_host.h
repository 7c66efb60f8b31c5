// An in-process host for long random play: a virtual clock, keys made up by the soak's player
// (or none, behind a replay), and a digest of the whole machine at the end of every frame, so
// that two runs can be compared frame by frame. Never sleeps.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/shared/key_delivery.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "state/game_state.h"
#include "state/trace_line.h"

namespace soak {

// Ends a soak run from inside the game: the frame budget is spent, or a replay asked for more.
struct RunOver {};

// A key as the PC keyboard gives it.
struct Key {
    uint8_t character = 0;
    uint8_t scan = 0;
};

// Small, fast and the same everywhere (std:: distributions are not).
class Random {
  public:
    explicit Random(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    bool chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }

  private:
    uint64_t s_;
};

// 64-bit FNV-1a over bytes, eight at a time where it can.
inline uint64_t mix(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (; n >= 8; n -= 8, p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; n > 0; --n, ++p) h = (h ^ *p) * 0x100000001B3ull;
    return h;
}

class SoakHost : public pc::Host {
  public:
    int64_t frames = 0;               // counted over every program run behind this host
    int64_t max_frames = 0;           // RunOver at the end of this frame
    std::vector<uint64_t> digests;    // one per frame: state, video memory, depot buffer, sound
    std::vector<std::string> traces;  // one trace line per frame, to show where two runs part

    // Where keys come from. Without these (a host behind a replay) the host gives no keys, and
    // a wait for one ends the run and is counted in `asked`.
    std::function<Key()> choose_wait_key;
    std::function<void(std::vector<Key>&)> choose_frame_keys;
    int64_t asked = 0;
    // Runs at the end of every frame, after the trace line and before new keys go in.
    std::function<void()> on_frame;

    // A loop that waits and waits without a frame or a key: the game hangs.
    static constexpr int64_t kMaxWaitsBetweenEvents = 1'000'000;
    int64_t hangs = 0;

    void wait_until(int64_t t_us) override {
        if (t_us > waited_until_us_) waited_until_us_ = t_us;
        if (++idle_waits_ > kMaxWaitsBetweenEvents) {
            ++hangs;
            throw RunOver{};
        }
    }
    void poll() override {}
    int64_t key_time_us() override { return 0; }  // keys come at once
    void wait_key() override {
        idle_waits_ = 0;
        if (!choose_wait_key) {
            ++asked;
            throw RunOver{};
        }
        Key k = choose_wait_key();
        host::deliver_key(k.character, k.scan);
    }
    void speaker(int64_t t_us, uint16_t hz, uint16_t divisor) override {
        uint64_t change[2] = {static_cast<uint64_t>(t_us), (uint64_t{hz} << 16) | divisor};
        sound_ = mix(sound_, change, sizeof change);
    }
    void frame_end() override {
        idle_waits_ = 0;
        ++frames;
        traces.push_back(game::trace_line(frames));
        digests.push_back(digest(traces.back()));
        if (on_frame) on_frame();
        if (frames >= max_frames) throw RunOver{};
        if (choose_frame_keys) {
            keys_.clear();
            choose_frame_keys(keys_);
            for (Key k : keys_) host::deliver_key(k.character, k.scan);
        }
    }

    // Everything a frame leaves behind, in one number.
    uint64_t digest(const std::string& trace) const {
        const pc::Machine& m = pc::machine();
        uint64_t h = mix(0xCBF29CE484222325ull, trace.data(), trace.size());
        h = mix(h, m.vram, sizeof m.vram);
        h = mix(h, m.bios, sizeof m.bios);
        h = mix(h, m.text, sizeof m.text);
        const game::GameState& s = game::g;
        if (s.depot_under) h = mix(h, s.depot_under, game::kDepotUnderSize);
        // What the trace line leaves out.
        int16_t more[] = {s.fire_threshold, s.cave_gap,   s.cave_shift,    s.bonus_given,
                          s.frame_delay,    s.ship_old_x, s.ship_old_y,    s.laser_end_x,
                          s.shot_x,         s.shot_y,     s.progress_left, s.column_x,
                          s.loop_count,     s.fill_x,     s.probe_y,       s.fuel_rate};
        h = mix(h, more, sizeof more);
        const pc::GraphicsState& gfx = m.gfx;
        uint64_t tail[6] = {
            static_cast<uint64_t>(waited_until_us_),
            sound_,
            m.rand_state,
            (uint64_t{m.speaker_hz} << 32) | (uint64_t{m.mode_control} << 8) | m.color_select,
            (uint64_t{gfx.color} << 48) | (uint64_t{gfx.line_pattern} << 32) |
                (static_cast<uint64_t>(static_cast<uint16_t>(gfx.line_style)) << 16) |
                static_cast<uint16_t>(gfx.fill_style),
            (uint64_t{gfx.fill_color} << 32) |
                (static_cast<uint64_t>(static_cast<uint16_t>(gfx.cp_x)) << 16) |
                static_cast<uint16_t>(gfx.cp_y)};
        return mix(h, tail, sizeof tail);
    }

  private:
    std::vector<Key> keys_;
    int64_t waited_until_us_ = 0;  // machine time
    int64_t idle_waits_ = 0;
    uint64_t sound_ = 0;
};

}  // namespace soak
