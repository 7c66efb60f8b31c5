// The one narrow interface between the emulated PC (platform/) and the real machine (host/).
// The platform calls it; headless, window and web hosts implement it. No SDL here.
//
// Two clocks, never called by one name. Machine time is the emulated PC's clock (clock_us in
// timing.h): its charged time plus its delays, kept the same way in every host; every time in
// this interface is machine time, in microseconds. Wall time is the host's own clock, which
// only the window and the page read, to show machine time at its pace (WallPace): it never
// reaches the machine, so a run traces the same in every host whatever the wall clock does.
#pragma once
#include <cstdint>

namespace pc {

class Host {
  public:
    virtual ~Host() = default;

    // Blocks until machine time t_us is due: at once headless; the window and the page wait
    // until their wall clock reaches where they map t_us. The host pumps input (keys land in
    // the BIOS buffer) and presents the screen meanwhile. Called by delay() with the clock at
    // the delay's end.
    virtual void wait_until(int64_t t_us) = 0;

    // A chance to pump input without waiting. Called by kbhit().
    virtual void poll() = 0;

    // Blocks until the BIOS type-ahead buffer holds a key; called with the buffer empty by
    // getch(). May end the run (throws pc::ProcessExit) when no key can ever come.
    virtual void wait_key() = 0;

    // The machine time at which the key wait_key() waited for came. A key script's timed key
    // comes at its time, and the machine waits in the BIOS until then; a person's key comes at
    // once (the wall time a person takes is not the machine's), and so does any time not after the
    // clock. Called by getch() after wait_key().
    virtual int64_t key_time_us() = 0;

    // The speaker changed at machine time t_us: hz is the frequency asked for (0 = off),
    // divisor the timer divisor 1193181 / hz actually programmed.
    virtual void speaker(int64_t t_us, uint16_t hz, uint16_t divisor) = 0;

    // One pass of the frame loop has ended. Called by the game through pc::frame_end().
    virtual void frame_end() = 0;
};

}  // namespace pc
