/*
 * Walks the key list once from front to back, pushing a key when its frame or time has come, or
 * when the program is blocked and give_next forces the one in front.
 */
#include "host/scripted_keys.h"

#include "platform/services.h"

namespace host {
namespace {

bool due(const ScriptKey& k, int64_t frames, int64_t now_us) {
    switch (k.when) {
        case ScriptKey::When::frame:
            return frames >= k.at;
        case ScriptKey::When::time:
            return now_us >= k.at * 1000;
        case ScriptKey::When::blocking:
            // A blocking key is left to give_next alone.
            return false;
    }
    return false;
}

}  // namespace

void ScriptedKeys::deliver_due(int64_t frames, int64_t now_us) {
    while (next_ < keys_.size() && due(keys_[next_], frames, now_us)) {
        pc::push_key(keys_[next_].character, keys_[next_].scan);
        ++next_;
    }
}

bool ScriptedKeys::give_next(int64_t frames, int64_t& now_us) {
    if (next_ >= keys_.size()) return false;
    const ScriptKey& k = keys_[next_];
    if (k.when == ScriptKey::When::time && k.at * 1000 > now_us) now_us = k.at * 1000;
    pc::push_key(k.character, k.scan);
    ++next_;
    // The clock may have jumped, so later keys can be due now.
    deliver_due(frames, now_us);
    return true;
}

}  // namespace host
