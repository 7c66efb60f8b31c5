// The hand-off at exit: when the game left bookmark's start command in the type-ahead buffer,
// "START" and Enter go on to the terminal that started the program, as DOS gave them to the
// command interpreter. Nothing else is ever typed: not the player's keys, nor a key script's,
// nor a recording's. Called by main at the end of a window run; never by headless runs.
#pragma once
#include <cstdio>
#include <string>

namespace host {

// Where the command is typed: the process's controlling terminal. Tests replace it.
class Terminal {
  public:
    virtual ~Terminal() = default;
    // The controlling terminal, opened, when this process is in its foreground; -1 otherwise
    // (with why set to a short reason).
    virtual int open_foreground(std::string& why);
    // Puts one character into the terminal's input (TIOCSTI); false when the system refuses.
    virtual bool type(int fd, char c);
    virtual void close(int fd);
};

Terminal& real_terminal();

// Types the start command when the game left it at this exit and `allowed` (the option) says
// so; when the terminal cannot take it, one line on err says what would have been typed.
// Returns the characters typed.
std::string hand_off_start_command(bool allowed, Terminal& terminal = real_terminal(),
                                   std::FILE* err = stderr);

}  // namespace host
