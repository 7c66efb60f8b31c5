/*
 * Catches the stop signals still at their default action; the handler clears the noted files, then
 * raises the same signal again.
 */
#include <csignal>

#include "host/files/temporaries.h"

namespace host {
namespace {

void remove_and_end(int sig) {
    remove_noted_temporaries();
    // Default action first, or the raise would only bring this handler back.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

void remove_temporaries_on_signals() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction sa = {};
        sa.sa_handler = remove_and_end;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

}  // namespace host
