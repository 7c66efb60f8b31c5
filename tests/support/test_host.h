// An in-process host for unit tests: a virtual clock, keys handed over when the game blocks or
// at given frames, every speaker change kept, and a frame limit. Never sleeps.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "host/shared/key_delivery.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "state/game_state.h"

namespace test {

struct Key {
    uint8_t character;
    uint8_t scan;
};

// Keys as a PC keyboard gives them.
inline Key key_char(char c) {
    return Key{static_cast<uint8_t>(c), 0};
}
inline Key key_up() {
    return Key{0, 72};
}
inline Key key_down() {
    return Key{0, 80};
}
inline Key key_left() {
    return Key{0, 75};
}
inline Key key_right() {
    return Key{0, 77};
}
inline Key key_space() {
    return Key{' ', 57};
}
inline Key key_esc() {
    return Key{27, 1};
}
inline Key key_enter() {
    return Key{13, 28};
}

class TestHost : public pc::Host {
  public:
    int64_t machine_us = 0;  // the latest machine time a wait was asked to reach
    int64_t frames = 0;
    int64_t max_frames = -1;                          // ProcessExit{0} at the end of this frame
    std::deque<Key> blocking_keys;                    // handed over when the game waits for a key
    std::map<int64_t, std::vector<Key>> frame_keys;   // entered at the end of frame N
    std::vector<std::pair<int64_t, uint16_t>> tones;  // (game time us, hz); 0 = off
    std::function<void()> on_frame;  // runs at the end of every frame, before the keys
    int64_t waits = 0;

    void wait_until(int64_t t_us) override {
        ++waits;
        if (t_us > machine_us) machine_us = t_us;
    }
    void poll() override {}
    void wait_key() override {
        if (blocking_keys.empty()) throw pc::ProcessExit{0};
        Key k = blocking_keys.front();
        blocking_keys.pop_front();
        host::deliver_key(k.character, k.scan);
    }
    int64_t key_time_us() override { return 0; }  // blocking keys come at once
    void speaker(int64_t t_us, uint16_t hz, uint16_t) override { tones.emplace_back(t_us, hz); }
    void frame_end() override {
        ++frames;
        if (on_frame) on_frame();
        auto it = frame_keys.find(frames);
        if (it != frame_keys.end())
            for (Key k : it->second) host::deliver_key(k.character, k.scan);
        if (max_frames >= 0 && frames >= max_frames) throw pc::ProcessExit{0};
    }

    // Only the frequencies, in order.
    std::vector<uint16_t> frequencies() const {
        std::vector<uint16_t> out;
        for (auto& t : tones) out.push_back(t.second);
        return out;
    }
};

// (Hz, ms of game time it lasted) for each speaker change but the last.
inline std::vector<std::pair<uint16_t, int64_t>> tone_lengths(const TestHost& host) {
    std::vector<std::pair<uint16_t, int64_t>> out;
    for (size_t i = 0; i + 1 < host.tones.size(); ++i)
        out.emplace_back(host.tones[i].second,
                         (host.tones[i + 1].first - host.tones[i].first) / 1000);
    return out;
}

// A fresh machine and game state behind this host. On the instant machine by default: the
// tests of the game's own steps count its delays alone.
inline void fresh_machine(TestHost& host, pc::Adapter adapter = pc::Adapter::vga,
                          pc::MachineKind kind = pc::MachineKind::instant) {
    pc::reset_machine(adapter, kind);
    game::reset_game_state();
    pc::set_host(&host);
}

}  // namespace test
