// The emulated PC's clock: the sum of its delays and of the time its work was charged, in the
// chosen machine's pace. Every platform operation charges its cost here (the table is in
// timing_costs.h); so do the game's own scroll and blitter, which write video memory directly.
#pragma once
#include <cstdint>

#include "platform/machine.h"
#include "platform/timing_costs.h"

namespace pc {

// Charges an operation's cost, times over. Called by the graphics library, the services, and
// the game's put_sprite and scroll_window.
inline void charge(Cost cost, int64_t times = 1) {
    Machine& m = machine();
    m.charged_ps += times * (cost.cycles * m.rates.cycle_ps + cost.video * m.rates.video_ps);
}

// Sets the clock to t_us, keeping the charged time's fraction: after a wait for a key that came
// at a later machine time (a key script's timed key). Called by the services.
inline void set_clock_us(int64_t t_us) {
    Machine& m = machine();
    m.delay_us = t_us - m.charged_ps / 1'000'000;
}

// Moves the charged time's whole microseconds onto the delays, the clock unchanged, so that
// the picosecond count stays small however long the game runs. Called by delay.
inline void settle_charged_time() {
    Machine& m = machine();
    m.delay_us += m.charged_ps / 1'000'000;
    m.charged_ps %= 1'000'000;
}

}  // namespace pc
