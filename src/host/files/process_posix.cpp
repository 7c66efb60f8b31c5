#include <sys/prctl.h>

#include <csignal>

#include "host/files/process.h"

namespace host {

void use_standard_streams() {}

void ignore_lost_readers() {
    std::signal(SIGPIPE, SIG_IGN);
}

void use_fine_timers() {
    // The kernel's default timer slack (50 us) would make every wake-up late by that much.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

}  // namespace host
