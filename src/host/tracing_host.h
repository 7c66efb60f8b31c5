// --trace for hosts that do not write it themselves (the window host): forwards every call to
// the host inside and writes the game's trace line at the end of each frame.
#pragma once
#include <cstdio>

#include "host/forwarding_host.h"

namespace host {

class TracingHost final : public ForwardingHost {
  public:
    // out stays the caller's to close.
    TracingHost(pc::Host& inner, std::FILE* out) : ForwardingHost(inner), out_(out) {}

    void frame_end() override;

  private:
    std::FILE* out_;
    int64_t frames_ = 0;
};

}  // namespace host
