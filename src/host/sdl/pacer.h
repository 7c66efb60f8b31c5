// Real-time waiting for the window host: an absolute sleep on the monotonic clock to shortly
// before the moment, then a short spin, so delay() is exact without burning a core. The spin
// margin follows how late the system's sleeps have recently woken. Used by the window host's
// wait_until and by bench/pacing_bench.cpp.
#pragma once
#include <cstdint>

namespace host {

// Microseconds on the monotonic clock.
int64_t monotonic_us();

// CPU time this process has used, in microseconds (for the pacing benchmark).
int64_t process_cpu_us();

// The wall clock a host runs on, in microseconds. The window host takes one so that tests can
// hand it a clock of their own; RealClock below is the monotonic clock with the pacer.
class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual int64_t wall_us() = 0;
    // Returns at wall time t_us, exactly (sleep, then spin).
    virtual void sleep_until(int64_t t_us) = 0;
    // Returns at about wall time t_us, never much before: a nap between two looks at the events.
    virtual void nap_until(int64_t t_us) = 0;
};

class Pacer {
  public:
    Pacer();

    // Returns at monotonic time t_us or very soon after; at once when t_us has passed.
    void sleep_until(int64_t t_us);

    // Sleeps, without the spin, until about t_us (may wake a little late): for waking up to
    // pump events in the middle of a long wait, where exactness does not matter.
    void nap_until(int64_t t_us);

    int64_t spin_margin_us() const { return margin_us_; }

  private:
    void absolute_sleep(int64_t t_us);
    void learn(int64_t late_us);

    // How late recent sleeps woke; the margin is their 95th percentile, so one preemption of
    // many milliseconds (which no spin could have saved) does not make every wait a spin.
    static constexpr int kHistory = 128;
    int64_t late_us_[kHistory] = {};
    int seen_ = 0;
    int64_t margin_us_;
};

class RealClock final : public WallClock {
  public:
    int64_t wall_us() override { return monotonic_us(); }
    void sleep_until(int64_t t_us) override { pacer_.sleep_until(t_us); }
    void nap_until(int64_t t_us) override { pacer_.nap_until(t_us); }

  private:
    Pacer pacer_;
};

}  // namespace host
