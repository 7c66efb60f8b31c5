// The PC keyboard's typematic repeat: a held key repeats after 500 ms, about 10.9 times a
// second, and only the last key pressed repeats. Driven by the machine's clock so that a recorded
// game repeats the same way. Used by the window and web hosts.
#pragma once
#include <cstdint>
#include <vector>

namespace host {

struct Keystroke {
    uint8_t character;
    uint8_t scan;
};

class Typematic {
  public:
    static constexpr int64_t kDelayUs = 500000;
    static constexpr int64_t kPeriodUs = 91743;  // 10.9 a second

    // A key went down at t_us (its first keystroke is the caller's to deliver).
    void press(int key_id, Keystroke stroke, int64_t t_us);
    // A key went up; only the repeating key's release stops the repeat.
    void release(int key_id);
    void release_all() { held_ = false; }
    // Repeats that fell due up to t_us.
    std::vector<Keystroke> due(int64_t t_us);

  private:
    bool held_ = false;
    int key_id_ = 0;
    Keystroke stroke_{};
    int64_t next_us_ = 0;
};

}  // namespace host
