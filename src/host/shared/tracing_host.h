// --trace, for every host: forwards every call to the host inside and hands the game's trace
// line to a sink at the end of each frame, before the host inside sees the frame end (which may
// end the run).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "host/shared/forwarding_host.h"

namespace host {

class TracingHost final : public ForwardingHost {
  public:
    // sink gets each line without its line end.
    using Sink = std::function<void(const std::string& line)>;

    TracingHost(pc::Host& inner, Sink sink) : ForwardingHost(inner), sink_(std::move(sink)) {}

    void frame_end() override;

  private:
    Sink sink_;
    int64_t frames_ = 0;
};

}  // namespace host
