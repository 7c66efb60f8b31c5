/*
 * Checks that host::deliver_key shows a key to the living taps, newest first, and then puts it in
 * the machine's keyboard buffer. A Tap logs its name and the character, then calls pass() to send
 * the key on or returns true to end its way there.
 */
#include "host/shared/key_delivery.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine.h"
#include "support/key_buffer.h"

namespace {

// Notes each key it sees and hands it on, or swallows it.
class Tap final : public host::KeyTap {
  public:
    Tap(std::string& log, char name, bool hand_on) : log_(log), name_(name), hand_on_(hand_on) {}

  private:
    bool take(uint8_t character, uint8_t scan) override {
        log_ += name_;
        log_ += static_cast<char>(character);
        return hand_on_ ? pass(character, scan) : true;
    }
    std::string& log_;
    char name_;
    bool hand_on_;
};

TEST(KeyDelivery, TapsSeeTheKeysLastOpenedFirstAndOnlyWhileTheyLive) {
    pc::reset_machine();
    std::string log;
    host::deliver_key('a', 30);
    {
        Tap outer(log, 'O', true);
        host::deliver_key('b', 48);
        {
            Tap inner(log, 'I', false);  // holds back
            // True although the key reaches neither the outer tap nor the buffer: the inner tap's
            // own answer comes back.
            EXPECT_TRUE(host::deliver_key('c', 46));
        }
        host::deliver_key('d', 32);
    }
    host::deliver_key('e', 18);
    EXPECT_EQ(log, "ObIcOd");
    EXPECT_EQ(test::buffer_contents(), "97/30 98/48 100/32 101/18");
}

TEST(KeyDelivery, AKeyThatFindsTheBufferFullIsLostThroughATapToo) {
    pc::reset_machine();
    std::string log;
    Tap tap(log, 'T', true);
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(host::deliver_key('x', 45)) << i;
    EXPECT_FALSE(host::deliver_key('y', 21));
    // Sixteen keys at two log characters each, the refused 'y' included.
    EXPECT_EQ(log.size(), 32u);  // seen all the same
}

}  // namespace
