#include "platform/host_calls.h"

#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "support/test_host.h"

namespace {

using Keys = std::vector<pc::BufferedKey>;

// The buffer's keys in order, also when they wrap round the ring's end.
TEST(HostCalls, BufferedKeysFollowTheRingRound) {
    test::TestHost host;
    test::fresh_machine(host);
    for (int i = 0; i < 12; ++i) pc::push_key('a', 30);  // far along the ring
    for (int i = 0; i < 12; ++i) pc::getch();
    pc::push_key('x', 45);
    pc::push_key('y', 21);
    pc::push_key(0, 72);
    pc::push_key('z', 44);  // past the buffer's end: the ring wraps
    EXPECT_EQ(pc::buffered_keys(), (Keys{{'x', 45}, {'y', 21}, {0, 72}, {'z', 44}}));
    EXPECT_EQ(pc::getch(), 'x');
    EXPECT_EQ(pc::buffered_keys(), (Keys{{'y', 21}, {0, 72}, {'z', 44}}));
    pc::set_host(nullptr);
}

TEST(HostCalls, TheScreenAsTheAdapterShowsIt) {
    test::TestHost host;
    test::fresh_machine(host);
    pc::ScreenView text = pc::screen();
    EXPECT_FALSE(text.graphics);
    pc::cputs("A");
    EXPECT_EQ(text.text[0] & 0xFF, 'A');  // a view: it follows the machine

    int16_t driver = pc::CGA, mode = pc::CGAC1;
    pc::initgraph(&driver, &mode, "");
    pc::write_pixel(1, 1, 3);
    pc::ScreenView graphics = pc::screen();
    EXPECT_TRUE(graphics.graphics);
    EXPECT_EQ(graphics.vram[pc::kBankSize], 0x30);  // (1, 1): the odd bank, second pixel
    EXPECT_EQ(graphics.mode_control, pc::machine().mode_control);
    EXPECT_EQ(graphics.color_select, pc::machine().color_select);
    EXPECT_EQ(pc::bios_data_area()[pc::kBiosVideoMode], 4);
    pc::set_host(nullptr);
}

}  // namespace
