// The key script played into the type-ahead buffer on a virtual clock: the headless host and
// the page's scripted run both deliver their keys through this, so they type alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/key_script.h"

namespace host {

class ScriptedKeys {
  public:
    explicit ScriptedKeys(std::vector<ScriptKey> keys) : keys_(std::move(keys)) {}

    // Keys whose moment has come (after game frame `frames`, with the virtual clock at now_us)
    // enter the buffer. Keys go in script order: a key waits for its moment, and every key
    // behind it waits too. A key that finds the buffer full is lost, as with a real keyboard.
    void deliver_due(int64_t frames, int64_t now_us);

    // The program blocks for a key with an empty buffer: nobody else can make the moment come,
    // so the clock jumps to a timed key and a frame key is handed over at once. False when the
    // script has no keys left.
    bool give_next(int64_t frames, int64_t& now_us);

    size_t left() const { return keys_.size() - next_; }

  private:
    std::vector<ScriptKey> keys_;
    size_t next_ = 0;
};

}  // namespace host
