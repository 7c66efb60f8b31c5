// Where machine time falls on a host's wall clock, for the hosts that show the machine at its
// pace (the window, the page): machine time t is due at wall time t + offset. A stall (a busy
// machine, a stopped process, a suspended laptop), a pause or a wait for a person moves the
// offset; the machine's clock never moves for the wall clock, so a run is the same as headless.
#pragma once
#include <algorithm>
#include <cstdint>

namespace host {

class WallPace {
  public:
    // A machine this far behind its pace picks up from now instead of racing to catch up.
    static constexpr int64_t kMaxBehindUs = 50000;

    // Machine time machine_us is wall time wall_us.
    void start(int64_t machine_us, int64_t wall_us) { offset_us_ = wall_us - machine_us; }

    int64_t wall_of(int64_t machine_us) const { return machine_us + offset_us_; }
    int64_t machine_at(int64_t wall_us) const { return wall_us - offset_us_; }
    int64_t offset_us() const { return offset_us_; }

    // A wait for machine time machine_us begins at wall time wall_us. A machine that fell far
    // behind (a stall) is due at once, and paced from there.
    void begin_wait(int64_t machine_us, int64_t wall_us) {
        if (wall_us - wall_of(machine_us) > kMaxBehindUs) start(machine_us, wall_us);
    }

    // The machine stood still at machine_us until wall time wall_us (a person took their time
    // over a key): it goes on from there, with no time to make up. A machine ahead of its pace
    // stays ahead.
    void stood_until(int64_t machine_us, int64_t wall_us) {
        offset_us_ = std::max(offset_us_, wall_us - machine_us);
    }

    // The wall clock ran on for us while the machine was paused.
    void paused_for(int64_t us) { offset_us_ += us; }

  private:
    int64_t offset_us_ = 0;
};

}  // namespace host
