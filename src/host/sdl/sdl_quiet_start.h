// A quiet start for the window: while SDL tries its video, GL and sound drivers, the libraries
// behind them (the sound library's configuration parser, GL loaders, display backends) print
// their findings to standard error. None of that is for the player, so standard error goes
// nowhere while the window host opens its devices, and the host says in one line of its own
// what is missing. Used by the window host's start.
#pragma once

namespace host {

class QuietStderr {
  public:
    QuietStderr();  // standard error from here on goes nowhere
    ~QuietStderr() { restore(); }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

    // Standard error back as it was (once; later calls do nothing).
    void restore();

  private:
    int saved_ = -1;
};

}  // namespace host
