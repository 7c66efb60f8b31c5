/*
 * One key is held read ahead in next_; it is tested against the frame count or the clock,
 * delivered, and replaced from the reader.
 */
#include "host/shared/scripted_keys.h"

#include <utility>

#include "host/shared/key_delivery.h"
#include "platform/host_calls.h"

namespace host {
namespace {

bool due(const ScriptKey& k, int64_t frames, int64_t machine_us) {
    switch (k.when) {
        case ScriptKey::When::frame:
            return frames >= k.at;
        case ScriptKey::When::time:
            return machine_us >= k.at * 1000;
        // Never due by itself, so it holds back the keys behind it until give_next.
        case ScriptKey::When::blocking:
            return false;
    }
    return false;
}

}  // namespace

ScriptedKeys::ScriptedKeys(std::string script) : text_(std::move(script)), reader_(text_) {
    // Checks the whole script first, so a bad token throws here and not in mid-run.
    check_key_script(text_);
    next_ = reader_.next();
}

void ScriptedKeys::deliver_due(int64_t frames, int64_t machine_us) {
    while (next_ && due(*next_, frames, machine_us)) {
        deliver_key(next_->character, next_->scan);
        next_ = reader_.next();
    }
}

bool ScriptedKeys::give_next(int64_t frames, int64_t& machine_us) {
    if (!next_) return false;
    const ScriptKey k = *next_;
    // Script times are milliseconds: at = 500 moves a clock of 200000 to 500000, never backwards.
    if (k.when == ScriptKey::When::time && k.at * 1000 > machine_us) machine_us = k.at * 1000;
    deliver_key(k.character, k.scan);
    next_ = reader_.next();
    // The jump may have made later keys due too.
    deliver_due(frames, machine_us);
    return true;
}

}  // namespace host
