// The emulated PC's clock: the sum of its delays and of the time its work was charged, in the
// chosen machine's pace. Every platform operation charges its cost here (the table is in
// timing_costs.h); so do the game's own scroll and blitter, which write video memory directly.
#pragma once
#include <cstdint>
#include <string>

#include "platform/machine.h"
#include "platform/timing_costs.h"

namespace pc {

// "pc", "turbo", "at", "instant": false for any other name. Called by the command line, the
// recordings and the page.
bool machine_kind_from_name(const std::string& name, MachineKind& kind);
const char* machine_kind_name(MachineKind kind);

// Charges an operation's cost, times over. Called by the graphics library, the services, and
// the game's put_sprite and scroll_window.
inline void charge(Cost cost, int64_t times = 1) {
    Machine& m = machine();
    m.charged_ps += times * (cost.cycles * m.rates.cycle_ps + cost.video * m.rates.video_ps);
}

// The machine's clock in microseconds. Called by the services, and by hosts (the trace, the
// speaker's rendering, the keyboard's repeat).
inline int64_t clock_us() {
    const Machine& m = machine();
    return m.delay_us + m.charged_ps / 1'000'000;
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
