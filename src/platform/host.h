// The one narrow interface between the emulated PC (platform/) and the real machine (host/).
// The platform calls it; headless, window and web hosts implement it. No SDL, no clocks here.
#pragma once
#include <cstdint>

namespace pc {

class Host {
  public:
    virtual ~Host() = default;

    // Microseconds on the host's clock: virtual in the headless host, monotonic in the window.
    // Called by the delay service and the time-of-day service.
    virtual int64_t now_us() = 0;

    // Blocks until now_us() >= t_us. The host pumps input (keys land in the BIOS buffer) and
    // presents the screen meanwhile. Called by delay().
    virtual void wait_until(int64_t t_us) = 0;

    // A chance to pump input without waiting. Called by kbhit().
    virtual void poll() = 0;

    // Blocks until the BIOS type-ahead buffer holds a key; called with the buffer empty by
    // getch(). May end the run (throws pc::ProcessExit) when no key can ever come.
    virtual void wait_key() = 0;

    // The speaker changed at game time t_us (the sum of the game's delays): hz is the frequency
    // asked for (0 = off), divisor the timer divisor 1193181 / hz actually programmed.
    virtual void speaker(int64_t t_us, uint16_t hz, uint16_t divisor) = 0;

    // One pass of the frame loop has ended. Called by the game through pc::frame_end().
    virtual void frame_end() = 0;
};

}  // namespace pc
