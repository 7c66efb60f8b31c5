// --trace for hosts that do not write it themselves (the window host): forwards every call to
// the host inside and writes the game's trace line at the end of each frame.
#pragma once
#include <cstdio>

#include "host/host.h"

namespace host {

class TracingHost final : public pc::Host {
  public:
    // out stays the caller's to close.
    TracingHost(pc::Host& inner, std::FILE* out) : inner_(inner), out_(out) {}

    int64_t now_us() override { return inner_.now_us(); }
    void wait_until(int64_t t_us) override { inner_.wait_until(t_us); }
    void poll() override { inner_.poll(); }
    void wait_key() override { inner_.wait_key(); }
    void speaker(int64_t t_us, uint16_t hz, uint16_t divisor) override {
        inner_.speaker(t_us, hz, divisor);
    }
    void frame_end() override;

  private:
    pc::Host& inner_;
    std::FILE* out_;
    int64_t frames_ = 0;
};

}  // namespace host
