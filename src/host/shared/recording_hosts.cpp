#include "host/shared/recording_hosts.h"

#include <cstdio>
#include <vector>

#include "host/shared/key_delivery.h"

namespace host {

RecordingHost::RecordingHost(pc::Host& inner, int32_t seed, pc::Adapter adapter,
                             pc::MachineKind machine)
    : ForwardingHost(inner) {
    rec_.seed = seed;
    rec_.adapter = adapter;
    rec_.machine = machine;
}

namespace {

// The keys the host inside delivers during one call, as they go into the buffer.
class KeysNoted final : public KeyTap {
  public:
    std::vector<pc::BufferedKey> keys;

  private:
    bool take(uint8_t character, uint8_t scan) override {
        if (!pass(character, scan)) return false;  // lost: the game never sees it
        keys.emplace_back(character, scan);
        return true;
    }
};

// The keys the host inside delivers during one call, held back from the buffer: they are not
// part of the recorded game.
class KeysHeldBack final : public KeyTap {
  public:
    // The run ended inside the call: the keys go where the host typed them after all.
    void let_through() {
        for (auto [character, scan] : keys_) pass(character, scan);
    }

  private:
    bool take(uint8_t character, uint8_t scan) override {
        keys_.emplace_back(character, scan);
        return true;
    }
    std::vector<pc::BufferedKey> keys_;
};

}  // namespace

template <class Call>
void RecordingHost::counted(Call call, bool key_wait) {
    int64_t n = ++rec_.calls;
    KeysNoted noted;
    // A run ended inside the call (the window closed) keeps the keys of the calls before.
    call();
    for (auto [character, scan] : noted.keys) rec_.keys.push_back(RecordedKey{n, character, scan});
    // The key the program waited for came later than the clock stood: the machine waits for it.
    if (key_wait && !noted.keys.empty()) {
        int64_t came_us = inner_.key_time_us();
        if (came_us > pc::clock_us()) rec_.keys.back().came_us = came_us;
    }
    if (follow_) follow_(rec_);
}

void RecordingHost::wait_until(int64_t t_us) {
    counted([&] { inner_.wait_until(t_us); });
}
void RecordingHost::poll() {
    counted([&] { inner_.poll(); });
}
void RecordingHost::wait_key() {
    counted([&] { inner_.wait_key(); }, true);
}
void RecordingHost::frame_end() {
    counted([&] { inner_.frame_end(); });
}

// ---- replay

ReplayHost::ReplayHost(pc::Host& inner, const Recording& recording)
    : ForwardingHost(inner), rec_(recording) {}

void ReplayHost::deliver() {
    while (next_ < rec_.keys.size() && rec_.keys[next_].call == calls_) {
        deliver_key(rec_.keys[next_].character, rec_.keys[next_].scan);
        if (rec_.keys[next_].came_us) came_us_ = rec_.keys[next_].came_us;
        ++next_;
    }
}

void ReplayHost::count() {
    ++calls_;
    if (hand_over_ && calls_ == hand_over_calls_ + 1) {
        auto hand_over = std::move(hand_over_);
        hand_over_ = nullptr;
        hand_over();
    }
}

template <class Call>
void ReplayHost::replayed(Call call) {
    count();
    if (used_up()) {
        call();
        return;
    }
    {
        KeysHeldBack held;
        try {
            call();
        } catch (...) {
            held.let_through();
            throw;
        }
    }
    deliver();
}

void ReplayHost::wait_until(int64_t t_us) {
    replayed([&] { inner_.wait_until(t_us); });
}

void ReplayHost::poll() {
    replayed([&] { inner_.poll(); });
}

void ReplayHost::frame_end() {
    replayed([&] { inner_.frame_end(); });
}

int64_t ReplayHost::key_time_us() {
    if (answered_ != calls_) return inner_.key_time_us();
    return came_us_ ? came_us_ : pc::clock_us();  // the recording's key, at once unless timed
}

void ReplayHost::wait_key() {
    if (used_up()) {
        count();
        inner_.wait_key();
        return;
    }
    if (rec_.keys[next_].call != calls_ + 1) {
        misfit_ = "replay: the game waits for a key where the recording has none (host call " +
                  std::to_string(calls_ + 1) + "); the recording does not fit this game";
        std::fprintf(stderr, "korvane: %s\n", misfit_.c_str());
        throw pc::ProcessExit{2};
    }
    // The key is there at once; the inner host still looks at its window and screen.
    answered_ = calls_ + 1;
    came_us_ = 0;
    replayed([&] { inner_.poll(); });
}

}  // namespace host
