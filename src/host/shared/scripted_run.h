// A run in machine time alone (no wall clock), its keys from a key script: the headless host
// and the page's scripted run answer the game's waits through this, so that the same script
// gives the same run in both. Its time follows the machine's clock, and the timed keys the
// program waits for; nothing sleeps.
#pragma once
#include <cstdint>
#include <string>

#include "host/shared/scripted_keys.h"

namespace host {

class ScriptedRun {
  public:
    // max_frames < 0 runs on. Throws KeyScriptError when the script has a bad token.
    ScriptedRun(std::string script, int64_t max_frames);

    // The machine's time as the run has followed it: the clock at the last call, or the time of
    // a timed key the program waited for (ahead of the clock until getch() takes it).
    int64_t machine_us() const { return machine_us_; }
    int64_t frames() const { return frames_; }
    bool keys_left() const { return keys_.any_left(); }

    // The Host's calls, answered in machine time; due keys enter the buffer.
    void wait_until(int64_t t_us);
    void poll();
    // False when the buffer is empty and the script has no keys left: the run must end.
    bool wait_key();
    // Counts the frame; true when it was the last one asked for.
    bool frame_end();

  private:
    // The machine's drawing time passes between the waits too.
    void catch_up();

    ScriptedKeys keys_;
    int64_t max_frames_;
    int64_t machine_us_ = 0;
    int64_t frames_ = 0;
};

}  // namespace host
