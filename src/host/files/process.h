// The process's own set-up where the systems differ (process_posix.cpp, process_windows.cpp).
#pragma once

namespace host {

// Makes the standard streams what the program's messages need. On Windows the program is a
// desktop one, with no console of its own: started from a console it writes there, and every
// standard stream is binary, so that a trace or a dump to standard output gets no CR before
// its LF. Elsewhere there is nothing to do. Called first thing by main.
void use_standard_streams();

// A reader that goes away makes a write fail (status 3) instead of ending the process. Called
// by main once the outputs are checked.
void ignore_lost_readers();

// Sleeps wake on time, to a small fraction of a millisecond: Linux's timer slack at its least,
// Windows' timer at its finest period. Called by the window's pacer.
void use_fine_timers();

}  // namespace host
