/*
 * Sleeps until a margin before the target, spins through the rest, and feeds each such sleep's
 * lateness back into that margin. nap_until neither spins nor learns.
 */
#include "host/sdl/pacer.h"

#include <time.h>

#include <algorithm>
#include <cerrno>

#include "host/files/process.h"

namespace host {

namespace {

constexpr int64_t kMinMarginUs = 50;
constexpr int64_t kMaxMarginUs = 600;

timespec to_timespec(int64_t us) {
    timespec ts;
    ts.tv_sec = static_cast<time_t>(us / 1000000);
    ts.tv_nsec = static_cast<long>((us % 1000000) * 1000);
    return ts;
}

}  // namespace

int64_t monotonic_us() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int64_t process_cpu_us() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

Pacer::Pacer() : margin_us_(200) {
    use_fine_timers();
}

void Pacer::absolute_sleep(int64_t t_us) {
    timespec ts = to_timespec(t_us);
    // The deadline is absolute, so sleeping again after a signal does not lengthen the wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void Pacer::nap_until(int64_t t_us) {
    if (t_us > monotonic_us()) absolute_sleep(t_us);
}

void Pacer::learn(int64_t late_us) {
    // A ring of the last 128 sleeps; the margin is worked out anew on every 16th.
    late_us_[seen_++ % kHistory] = late_us;
    if (seen_ % 16 != 0) return;
    int n = std::min(seen_, kHistory);
    int64_t sorted[kHistory];
    std::copy(late_us_, late_us_ + n, sorted);
    // With 128 entries index 121 is picked: if that sleep woke 90 us late, the margin becomes 120
    // us.
    std::nth_element(sorted, sorted + n * 95 / 100, sorted + n);
    margin_us_ = std::clamp(sorted[n * 95 / 100] + 30, kMinMarginUs, kMaxMarginUs);
}

void Pacer::sleep_until(int64_t t_us) {
    int64_t wake = t_us - margin_us_;
    // A wait shorter than the margin is spun out entirely and teaches nothing.
    if (wake > monotonic_us()) {
        absolute_sleep(wake);
        learn(monotonic_us() - wake);
    }
    while (monotonic_us() < t_us) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

}  // namespace host
