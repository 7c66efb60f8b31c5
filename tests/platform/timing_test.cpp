#include "platform/timing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/graphics.h"
#include "platform/services.h"
#include "screen/images.h"
#include "screen/put_sprite.h"
#include "screen/scroll_window.h"
#include "support/test_host.h"

namespace {

using pc::MachineKind;

// The time an operation charged on a machine with graphics open in the game's mode 2, in
// microseconds (fractions kept).
double charged_us(MachineKind kind, const std::function<void()>& op) {
    test::TestHost host;
    test::fresh_machine(host, pc::Adapter::vga, kind);
    int16_t driver = pc::CGA, mode = pc::CGAC2;
    pc::initgraph(&driver, &mode, "");
    pc::setfillstyle(pc::SOLID_FILL, 1);
    const int64_t before = pc::machine().charged_ps;
    op();
    const double us = static_cast<double>(pc::machine().charged_ps - before) / 1e6;
    pc::set_host(nullptr);
    return us;
}

// A 16 by 4 image record: four bytes a row.
const uint8_t kBlock[4 + 16] = {15,   0,    3,    0,    0x55, 0x55, 0x55, 0x55, 0xAA, 0xAA,
                                0xAA, 0xAA, 0x55, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0xAA};

struct Op {
    const char* what;
    std::function<void()> run;
    // Microseconds on pc, turbo, at: low and high ends.
    double pc_low, pc_high, turbo_low, turbo_high, at_low, at_high;
};

// The pc figures are the 8088's cycles at 4.77 MHz of the operation's path (instruction
// timings and the CGA's 3 to 8 wait cycles an access), with the refresh's 5.6 to 8.3 %. The
// turbo's CPU work takes 0.48 of that time and the at's about 0.24, but the card's waits
// stay: the more an operation touches video memory, the less the faster machines gain.
const Op kOps[] = {
    // 5,280 bytes moved within video memory: 143k to 210k cycles.
    {"the band's scroll", [] { game::scroll_window(1, 1, 5, 20, 19, 64, 0); }, 30000, 46000, 17000,
     30000, 12000, 22000},
    // A cave column of 40 rows, one byte wide: 800 + 110 to 180 cycles a row.
    {"a cave column", [] { pc::bar(256, 120, 259, 159); }, 1100, 1800, 550, 1000, 280, 600},
    // About 900 cycles: the call, the clip, the address and one video read.
    {"a getpixel", [] { (void)pc::getpixel(100, 100); }, 150, 230, 75, 115, 40, 70},
    // 900 + 60 to 90 cycles a pixel, 13 pixels.
    {"a solid 13-pixel line",
     [] {
         pc::setlinestyle(pc::SOLID_LINE, 0, 1);
         pc::line(100, 182, 100, 194);
     },
     400, 560, 200, 320, 120, 220},
    // The same walk, 10 of the 13 pixels set.
    {"a dashed 13-pixel line",
     [] {
         pc::setlinestyle(pc::DASHED_LINE, 0, 1);
         pc::line(100, 182, 100, 194);
     },
     380, 520, 190, 300, 110, 200},
    // The laser: 138 pixels.
    {"a solid 138-pixel line",
     [] {
         pc::setlinestyle(pc::SOLID_LINE, 0, 1);
         pc::line(122, 72, 259, 72);
     },
     1900, 2900, 950, 1600, 600, 1150},
    // The library's putimage of 16 bytes: the call, then shift, raster op and a read and a
    // write of video memory each byte.
    {"a 16-byte putimage", [] { pc::putimage(100, 100, kBlock, pc::COPY_PUT); }, 250, 550, 130, 300,
     80, 200},
    // The game's own blit of 16 bytes: 450 to 1,500 cycles.
    {"the ship's put_sprite", [] { game::put_sprite(25, 69, game::img_ship); }, 95, 315, 50, 200,
     30, 150},
    // 1,000 + 1,200 to 3,000 cycles a character.
    {"a five-digit score",
     [] {
         pc::setcolor(3);
         pc::outtextxy(20, 170, "12345");
     },
     1450, 3400, 700, 1700, 400, 1100},
    // DOS's key check: 1,000 to 4,000 cycles.
    {"a key poll", [] { (void)pc::kbhit(); }, 210, 840, 100, 400, 50, 210},
};

TEST(Timing, EachOperationChargesItsPathOnEachMachine) {
    for (const Op& op : kOps) {
        SCOPED_TRACE(op.what);
        const double pc = charged_us(MachineKind::pc, op.run);
        const double turbo = charged_us(MachineKind::turbo, op.run);
        const double at = charged_us(MachineKind::at, op.run);
        EXPECT_GE(pc, op.pc_low);
        EXPECT_LE(pc, op.pc_high);
        EXPECT_GE(turbo, op.turbo_low);
        EXPECT_LE(turbo, op.turbo_high);
        EXPECT_GE(at, op.at_low);
        EXPECT_LE(at, op.at_high);
        EXPECT_EQ(charged_us(MachineKind::instant, op.run), 0.0);
    }
}

// The card's waits run on its own clock: a faster CPU gains less on the scroll, all video
// memory, than on the key poll, all CPU.
TEST(Timing, TheCardsWaitsDoNotSpeedUpWithTheCpu) {
    auto scroll = [] { game::scroll_window(1, 1, 5, 20, 19, 64, 0); };
    auto poll = [] { (void)pc::kbhit(); };
    for (MachineKind fast : {MachineKind::turbo, MachineKind::at}) {
        const double scroll_gain = charged_us(MachineKind::pc, scroll) / charged_us(fast, scroll);
        const double poll_gain = charged_us(MachineKind::pc, poll) / charged_us(fast, poll);
        EXPECT_LT(scroll_gain * 1.3, poll_gain) << pc::machine_kind_name(fast);
    }
}

TEST(Timing, MachineNames) {
    for (MachineKind kind :
         {MachineKind::pc, MachineKind::turbo, MachineKind::at, MachineKind::instant}) {
        MachineKind back = MachineKind::instant;
        ASSERT_TRUE(pc::machine_kind_from_name(pc::machine_kind_name(kind), back));
        EXPECT_EQ(back, kind);
    }
    MachineKind kind = MachineKind::at;
    for (const char* bad : {"", "PC", "xt", "pc ", "instant2"})
        EXPECT_FALSE(pc::machine_kind_from_name(bad, kind)) << bad;
    EXPECT_EQ(kind, MachineKind::at);
}

// The clock is the delays and the charged time; a timed key waited for moves it without losing
// the charged time's fraction.
TEST(Timing, TheClockIsTheDelaysAndTheChargedTime) {
    test::TestHost host;
    test::fresh_machine(host, pc::Adapter::vga, MachineKind::pc);
    pc::delay(1);
    const int64_t start = pc::clock_us();
    pc::charge(pc::Cost{4773, 0}, 1000);  // 1,000 ms of the 8088 work, and the refresh
    pc::delay(5);
    EXPECT_GT(pc::clock_us() - start, 1005000 + 50000);
    EXPECT_LT(pc::clock_us() - start, 1005000 + 90000);
    EXPECT_EQ(host.machine_us, pc::clock_us()) << "the delay's deadline is after the drawing time";
    EXPECT_LT(pc::machine().charged_ps, 1000000) << "a delay settles the whole microseconds";

    pc::charge(pc::Cost{1, 0});  // a fraction of a microsecond stays owed
    const int64_t ps = pc::machine().charged_ps;
    pc::set_clock_us(9000000);
    EXPECT_EQ(pc::clock_us(), 9000000);
    EXPECT_EQ(pc::machine().charged_ps, ps);
}

// The time of day runs on with the machine's clock: the drawing time moves it too.
TEST(Timing, TheTimeOfDaySeesTheClock) {
    test::TestHost host;
    test::fresh_machine(host, pc::Adapter::vga, MachineKind::pc);
    const uint32_t t0 = pc::time_seconds();
    pc::charge(pc::Cost{4773, 0}, 10000);  // 10 s of the 8088's work, and the refresh
    const uint32_t t1 = pc::time_seconds();
    EXPECT_GE(t1 - t0, 10u);
    EXPECT_LE(t1 - t0, 12u);
    pc::set_host(nullptr);
}

}  // namespace
