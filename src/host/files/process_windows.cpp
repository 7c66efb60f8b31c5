#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <initializer_list>

#include "host/files/process.h"

namespace host {
namespace {

// Whether a standard handle leads somewhere: a file, a pipe or a console given to the program.
bool given(DWORD which) {
    HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void use_standard_streams() {
    // A stream already redirected by whoever started the program stays where it goes; the
    // others go to the console of the program that started this one, when there is one.
    bool out = given(STD_OUTPUT_HANDLE), err = given(STD_ERROR_HANDLE),
         in = given(STD_INPUT_HANDLE);
    if ((!out || !err || !in) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!out) (void)std::freopen("CONOUT$", "w", stdout);
        if (!err) (void)std::freopen("CONOUT$", "w", stderr);
        if (!in) (void)std::freopen("CONIN$", "r", stdin);
    }
    for (std::FILE* f : {stdin, stdout, stderr}) _setmode(_fileno(f), _O_BINARY);
}

void ignore_lost_readers() {
    // Windows has no signal for it: such a write already fails.
}

void use_fine_timers() {
    // One millisecond, Windows' finest; the default 15.6 ms would make the pace stutter.
    timeBeginPeriod(1);
}

}  // namespace host
