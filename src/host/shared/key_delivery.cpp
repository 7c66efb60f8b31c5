/*
 * Keeps the open taps as a linked stack under top_tap: each constructor saves the tap below and
 * the destructor puts it back, so taps must close in the reverse order of opening.
 */
#include "host/shared/key_delivery.h"

#include "platform/host_calls.h"

namespace host {
namespace {

KeyTap* top_tap = nullptr;

}  // namespace

bool deliver_key(uint8_t character, uint8_t scan) {
    return top_tap ? top_tap->take(character, scan) : pc::push_key(character, scan);
}

KeyTap::KeyTap() : below_(top_tap) {
    top_tap = this;
}

KeyTap::~KeyTap() {
    top_tap = below_;
}

bool KeyTap::pass(uint8_t character, uint8_t scan) {
    return below_ ? below_->take(character, scan) : pc::push_key(character, scan);
}

}  // namespace host
