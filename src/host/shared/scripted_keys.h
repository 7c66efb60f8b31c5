// The key script played into the type-ahead buffer on a virtual clock: the headless host and
// the page's scripted run both deliver their keys through this, so they type alike. The script
// is read a key at a time as it is played, so a long one costs no more than its text.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "host/shared/key_script.h"

namespace host {

class ScriptedKeys {
  public:
    // Throws KeyScriptError when the script has a bad token.
    explicit ScriptedKeys(std::string script);
    // The reader looks into the text held here.
    ScriptedKeys(const ScriptedKeys&) = delete;
    ScriptedKeys& operator=(const ScriptedKeys&) = delete;

    // Keys whose moment has come (after game frame `frames`, with the machine's time at machine_us)
    // enter the buffer. Keys go in script order: a key waits for its moment, and every key
    // behind it waits too. A key that finds the buffer full is lost, as with a real keyboard.
    void deliver_due(int64_t frames, int64_t machine_us);

    // The program blocks for a key with an empty buffer: nobody else can make the moment come,
    // so the clock jumps to a timed key and a frame key is handed over at once. False when the
    // script has no keys left.
    bool give_next(int64_t frames, int64_t& machine_us);

    bool any_left() const { return next_.has_value(); }

  private:
    std::string text_;
    KeyScriptReader reader_;  // over text_
    std::optional<ScriptKey> next_;
};

}  // namespace host
