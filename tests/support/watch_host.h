// The test host with a look at the machine at the moments a test asks for: each time the game
// blocks for a key, waits for the clock, or changes the speaker. For the flow and scenario tests.
#pragma once
#include <cstdint>
#include <functional>

#include "test_host.h"

namespace test {

struct WatchHost : TestHost {
    std::function<void()> on_wait_key;
    std::function<void()> on_wait_until;
    std::function<void(uint16_t)> on_speaker;  // the new frequency, 0 for off

    void wait_key() override {
        if (on_wait_key) on_wait_key();
        TestHost::wait_key();
    }
    void wait_until(int64_t t_us) override {
        if (on_wait_until) on_wait_until();
        TestHost::wait_until(t_us);
    }
    void speaker(int64_t t_us, uint16_t hz, uint16_t divisor) override {
        if (on_speaker) on_speaker(hz);
        TestHost::speaker(t_us, hz, divisor);
    }
};

}  // namespace test
