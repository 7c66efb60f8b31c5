// The temporary files the outputs of a run are written to before they are renamed into place.
// A headless run stopped by a signal (Ctrl+C, kill) removes them on its way out, so that a
// long WAV cut short leaves no hidden file behind; the files the run would have replaced keep
// what they held. Noted and forgotten by OutputFile; the signals are taken by main for
// headless runs only (the window host's video library takes them for a quit of its own).
#pragma once
#include <string>

namespace host {

// Notes a temporary to remove should a signal end the run. Returns its slot, or -1 when there
// is no room (the file is then just not removed).
int note_temporary(const std::string& path);
// The temporary of slot is gone or in place: nothing to remove.
void forget_temporary(int slot);

// Removes every noted temporary; safe in a signal handler. For the handlers below.
void remove_noted_temporaries();

// From now on SIGINT, SIGTERM and SIGHUP remove the noted temporaries, then end the process as
// the signal would have; a signal already ignored or handled is left as it is. On Windows,
// Ctrl+C, Ctrl+Break and closing the console do the same (temporaries_posix.cpp,
// temporaries_windows.cpp).
void remove_temporaries_on_signals();

}  // namespace host
