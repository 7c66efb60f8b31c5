#include <windows.h>

#include "host/files/temporaries.h"

namespace host {
namespace {

// Called on a thread of its own when the console is interrupted or closed: the process ends
// here, with the status Windows gives a program ended by Ctrl+C.
BOOL WINAPI remove_and_end(DWORD) {
    remove_noted_temporaries();
    ExitProcess(STATUS_CONTROL_C_EXIT);
    return TRUE;
}

}  // namespace

void remove_temporaries_on_signals() {
    SetConsoleCtrlHandler(remove_and_end, TRUE);
}

}  // namespace host
