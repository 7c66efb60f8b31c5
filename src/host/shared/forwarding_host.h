// A host that passes every call to the host inside it: the base of the decorators that watch
// or change only some calls (recording, replay, tracing).
#pragma once
#include "platform/host.h"

namespace host {

class ForwardingHost : public pc::Host {
  public:
    explicit ForwardingHost(pc::Host& inner) : inner_(inner) {}

    void wait_until(int64_t t_us) override { inner_.wait_until(t_us); }
    void poll() override { inner_.poll(); }
    void wait_key() override { inner_.wait_key(); }
    int64_t key_time_us() override { return inner_.key_time_us(); }
    void speaker(int64_t t_us, uint16_t hz, uint16_t divisor) override {
        inner_.speaker(t_us, hz, divisor);
    }
    void frame_end() override { inner_.frame_end(); }

  protected:
    pc::Host& inner_;
};

}  // namespace host
