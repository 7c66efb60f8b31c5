// Where a host hands over the keys it types: every host delivers its keystrokes here, and they
// go into the type-ahead buffer, unless a tap is open. A recording or a replay around a host
// opens one for the length of each call to it, and so sees the keys where the host delivers
// them: to note them down, or to hold them back while the recording types.
#pragma once
#include <cstdint>

namespace host {

// Into the buffer, or to the tap opened last. False when the key was lost (the buffer full).
bool deliver_key(uint8_t character, uint8_t scan);

// While one lives, delivered keys go to its take() and not into the buffer; taps nest, the
// last opened taking first. Lives on the stack of one call, on the game's thread.
class KeyTap {
  public:
    KeyTap(const KeyTap&) = delete;
    KeyTap& operator=(const KeyTap&) = delete;

  protected:
    KeyTap();
    ~KeyTap();
    // Hands a key on as if this tap were not there: to the tap below, or into the buffer.
    bool pass(uint8_t character, uint8_t scan);

  private:
    friend bool deliver_key(uint8_t character, uint8_t scan);
    virtual bool take(uint8_t character, uint8_t scan) = 0;
    KeyTap* below_;
};

}  // namespace host
