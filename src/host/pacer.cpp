/*
 * Waits for a moment on the monotonic clock by sleeping to a little before it and spinning for the
 * rest. sleep_until learns that margin from how late its own sleeps woke, while nap_until only
 * sleeps and may return late.
 */
#include "host/pacer.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

namespace host {

namespace {

constexpr int64_t kMinMarginUs = 60;
constexpr int64_t kMaxMarginUs = 2000;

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

// Timer slack belongs to the calling thread, so a Pacer is made on the thread that sleeps.
Pacer::Pacer() : margin_us_(200) {
    // The kernel's default timer slack (50 us) would make every wake-up late by that much.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

void Pacer::absolute_sleep(int64_t t_us) {
    timespec ts = to_timespec(t_us);
    // The deadline is absolute, so sleeping again after a signal adds no drift.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void Pacer::nap_until(int64_t t_us) {
    if (t_us > monotonic_us()) absolute_sleep(t_us);
}

void Pacer::sleep_until(int64_t t_us) {
    int64_t wake = t_us - margin_us_;
    if (wake > monotonic_us()) {
        absolute_sleep(wake);
        // How late the sleep woke decides the next margin: up at once, down slowly.
        int64_t late = monotonic_us() - wake;
        // Waking 300 us late wants 470, taken at once; then 50 us late wants 95, and the margin
        // drops by 375 / 32 = 11 to 459.
        int64_t want = std::clamp(late * 3 / 2 + 20, kMinMarginUs, kMaxMarginUs);
        if (want > margin_us_)
            margin_us_ = want;
        else
            margin_us_ -= (margin_us_ - want) / 32;
    }
    while (monotonic_us() < t_us) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

}  // namespace host
