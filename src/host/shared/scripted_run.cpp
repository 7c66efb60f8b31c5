/*
 * Each call brings the machine time forward before delivering keys, so they are tested against the
 * latest time.
 */
#include "host/shared/scripted_run.h"

#include <algorithm>

#include "platform/host_calls.h"

namespace host {

ScriptedRun::ScriptedRun(std::string script, int64_t max_frames)
    : keys_(std::move(script)), max_frames_(max_frames) {}

void ScriptedRun::catch_up() {
    // A timed key may have put the run ahead of the clock; the maximum keeps time from going back.
    machine_us_ = std::max(machine_us_, pc::clock_us());
}

void ScriptedRun::wait_until(int64_t t_us) {
    machine_us_ = std::max(machine_us_, t_us);
    keys_.deliver_due(frames_, machine_us_);
}

void ScriptedRun::poll() {
    catch_up();
    keys_.deliver_due(frames_, machine_us_);
}

bool ScriptedRun::wait_key() {
    catch_up();
    keys_.deliver_due(frames_, machine_us_);
    // The script is forced on only when the buffer is empty.
    return pc::keys_waiting() > 0 || keys_.give_next(frames_, machine_us_);
}

bool ScriptedRun::frame_end() {
    ++frames_;
    catch_up();
    keys_.deliver_due(frames_, machine_us_);
    return max_frames_ >= 0 && frames_ >= max_frames_;
}

}  // namespace host
