// The test host that keeps a copy of video memory at every wait, when the player sees the
// screen: for tests of what shows between two frames (a beam, a shot, an explosion).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/machine.h"
#include "test_host.h"

namespace test {

struct SnoopHost : TestHost {
    std::vector<std::vector<uint8_t>> seen;
    void wait_until(int64_t t_us) override {
        seen.emplace_back(pc::machine().vram, pc::machine().vram + pc::kVramSize);
        TestHost::wait_until(t_us);
    }
    // Pixel (x, y) as it was at the given wait.
    int pixel_seen(size_t wait, int x, int y) const {
        return seen.at(wait)[pc::vram_offset(x, y)] >> (6 - 2 * (x & 3)) & 3;
    }
};

}  // namespace test
