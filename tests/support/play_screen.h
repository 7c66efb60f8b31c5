// Where the play tests (frame loop, fuel, contact) start: a fresh machine on a cleared mode-2
// screen with a solid fill and dashed lines, and the game in section 1 with four ships and the
// depot's background buffer the test owns.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/graphics.h"
#include "state/game_state.h"
#include "test_host.h"

namespace test {

// A fixture on the play screen with its host and depot buffer. A test's own SetUp calls this
// one first; it can be called again to start a table's next case afresh.
template <class Host>
class PlayScreenTest : public ::testing::Test {
  protected:
    Host host;
    std::array<uint8_t, game::kDepotUnderSize> under{};

    void SetUp() override {
        host = Host{};
        fresh_machine(host);
        pc::setgraphmode(2);
        pc::setfillstyle(pc::SOLID_FILL, 1);
        pc::setlinestyle(pc::DASHED_LINE, 0, 1);
        game::g.fuel_rate = 5;
        game::g.depot_under = under.data();
        game::g.section = 1;
        game::g.lives = 4;
        game::g.key = 13;
    }
    void TearDown() override { game::g.depot_under = nullptr; }  // the buffer goes with the fixture
};

// The cave and pace of phase 1 as the section set-up leaves them.
inline void phase_one_cave() {
    game::g.phase = 1;
    game::g.cave_gap = 76;
    game::g.cave_shift = 12;
    game::g.half_step = 1;
    game::g.fire_threshold = 99;
}

}  // namespace test
