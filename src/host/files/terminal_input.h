// Typing into the input of the terminal or console that started the program, for bookmark's
// start command at exit (terminal_input_posix.cpp: TIOCSTI on the controlling terminal;
// terminal_input_windows.cpp: the console's input queue).
#pragma once
#include <string>

namespace host {

// The terminal's input, opened, when this process is in the terminal's foreground; -1
// otherwise, with why set to a short reason.
int open_terminal_input(std::string& why);

// Puts one character into the terminal's input, as if typed; false (errno set) when the system
// refuses. '\r' is the Enter key.
bool type_into_terminal(int handle, char c);

void close_terminal_input(int handle);

}  // namespace host
