/*
 * Exercises the emulated DOS services one by one and checks what they leave in the machine: the
 * keyboard ring and cursor in the BIOS data area, the random generator, speaker, clock, text
 * screen, number formatting and heap count. A Services test starts from a reset machine with a
 * TestHost attached, which supplies keys to a waiting read, records the speaker's tones and
 * carries the clock. The keyboard tests read the ring's pointers and bytes directly as well as
 * through the calls, because a program may write there itself. The file lookup tests use a scratch
 * directory instead of a host.
 */
#include "platform/services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace {

class Services : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::reset_machine();
        pc::set_host(&host_);
    }
    // The host is a member of the fixture, so the machine must let go of its pointer before the
    // fixture is destroyed.
    void TearDown() override { pc::set_host(nullptr); }

    // Asks kbhit before each read, so getch is never called on an empty buffer and cannot wait. A
    // key without a character adds two entries, 0 and its scan code.
    std::vector<int> read_all() {
        std::vector<int> keys;
        while (pc::kbhit()) keys.push_back(pc::getch());
        return keys;
    }

    test::TestHost host_;
};

TEST_F(Services, KeysGoIntoSlotsCharacterFirst) {
    EXPECT_EQ(pc::bios_word(pc::kBiosKbdHead), 0x1E);
    EXPECT_EQ(pc::bios_word(pc::kBiosKbdTail), 0x1E);
    ASSERT_TRUE(pc::push_key('y', 0x15));
    ASSERT_TRUE(pc::push_key(0, 0x48));
    ASSERT_TRUE(pc::push_key(13, 0x1C));
    EXPECT_EQ(pc::bios_word(pc::kBiosKbdHead), 0x1E);
    // Pushing moves only the tail, two bytes a key: 0x1E + 3 * 2 = 0x24. Reading moves only the
    // head.
    EXPECT_EQ(pc::bios_word(pc::kBiosKbdTail), 0x24);
    const uint8_t expected[6] = {'y', 0x15, 0, 0x48, 13, 0x1C};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pc::bios_byte(0x1E + i), expected[i]) << i;
    EXPECT_EQ(pc::getch(), 'y');
    EXPECT_EQ(pc::bios_word(pc::kBiosKbdHead), 0x20);
    EXPECT_EQ(pc::keys_waiting(), 2);
}

TEST_F(Services, BufferHoldsAtMostFifteenKeys) {
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(pc::push_key(static_cast<uint8_t>('a' + i), 0)) << i;
    // The ring has sixteen slots but takes fifteen keys. Equal head and tail mean empty, so a
    // sixteenth key would make a full buffer look empty; the tail stops at 0x1E + 30 = 0x3C.
    EXPECT_FALSE(pc::push_key('z', 0));
    EXPECT_EQ(pc::keys_waiting(), 15);
    EXPECT_EQ(pc::bios_word(pc::kBiosKbdTail), 0x3C);
    std::vector<int> keys = read_all();
    ASSERT_EQ(keys.size(), 15u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(keys[i], 'a' + i);
    EXPECT_EQ(pc::bios_word(pc::kBiosKbdHead), 0x3C);
}

TEST_F(Services, BufferWrapsAroundFromTheLastSlot) {
    // Equal pointers at the slot before the last: an empty ring in which the third key has to wrap
    // to 0x1E.
    pc::set_bios_word(pc::kBiosKbdHead, 0x3A);
    pc::set_bios_word(pc::kBiosKbdTail, 0x3A);
    for (char c : {'a', 'b', 'c', 'd'}) ASSERT_TRUE(pc::push_key(static_cast<uint8_t>(c), 0));
    EXPECT_EQ(pc::bios_byte(0x3A), 'a');
    EXPECT_EQ(pc::bios_byte(0x3C), 'b');
    EXPECT_EQ(pc::bios_byte(0x1E), 'c');
    EXPECT_EQ(pc::bios_byte(0x20), 'd');
    EXPECT_EQ(pc::bios_word(pc::kBiosKbdTail), 0x22);
    EXPECT_EQ(pc::keys_waiting(), 4);
    EXPECT_EQ(read_all(), (std::vector<int>{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(pc::bios_word(pc::kBiosKbdHead), 0x22);
    // Full again across the wrap: 15 keys with the tail just behind the head.
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(pc::push_key('x', 0));
    EXPECT_FALSE(pc::push_key('x', 0));
    // Fifteen keys from 0x22 take 30 bytes, which gives 0x40; less the ring's 32 bytes that is
    // 0x20, one slot behind the head.
    EXPECT_EQ(pc::bios_word(pc::kBiosKbdTail), 0x20);
}

TEST_F(Services, KeysFromASlotFollowTheRingToTheTail) {
    using Keys = std::vector<std::pair<uint8_t, uint8_t>>;
    pc::set_bios_word(pc::kBiosKbdHead, 0x3A);
    pc::set_bios_word(pc::kBiosKbdTail, 0x3A);
    // Starting at the tail itself gives no keys.
    EXPECT_EQ(pc::keys_from_slot(0x3A), Keys{});
    for (char c : {'a', 'b', 'c'}) ASSERT_TRUE(pc::push_key(static_cast<uint8_t>(c), 0x1E));
    EXPECT_EQ(pc::keys_from_slot(0x3A), (Keys{{'a', 0x1E}, {'b', 0x1E}, {'c', 0x1E}}));
    EXPECT_EQ(pc::keys_from_slot(0x1E), (Keys{{'c', 0x1E}}));  // past the wrap
    // A pointer out of the buffer, or between two slots, gives no keys rather than stray bytes.
    for (int bad : {0x00, 0x1D, 0x3B, 0x3E, 0xFE}) EXPECT_EQ(pc::keys_from_slot(bad), Keys{});
    // A tail that was written out of the buffer: the whole ring once, no more.
    pc::set_bios_word(pc::kBiosKbdTail, 0x3B);
    // Steps of two from 0x1E never meet an odd tail, so the walk has to end after its sixteen
    // slots.
    EXPECT_EQ(pc::keys_from_slot(0x1E).size(), 16u);
}

TEST_F(Services, KeysWrittenStraightIntoTheBufferAreRead) {
    // Stale keys and scan codes, then the start command as the game writes it at exit.
    pc::push_key('q', 0x10);
    pc::push_key(0, 0x4B);
    const char* command = "START\r";
    // Writing the low bytes is enough, since both pointers stay below 0x100. Six keys of two bytes
    // put the tail at 0x1E + 12 = 0x2A.
    pc::set_bios_byte(pc::kBiosKbdHead, 0x1E);
    pc::set_bios_byte(pc::kBiosKbdTail, 0x2A);
    // Only the character bytes are replaced; the first two slots keep the stale scan codes 0x10
    // and 0x4B. They do not show in the result, as a scan code is handed out only when the
    // character is 0.
    for (int i = 0; i < 6; ++i) pc::set_bios_byte(0x1E + 2 * i, static_cast<uint8_t>(command[i]));
    EXPECT_EQ(pc::keys_waiting(), 6);
    EXPECT_EQ(read_all(), (std::vector<int>{'S', 'T', 'A', 'R', 'T', 13}));
}

TEST_F(Services, ExtendedKeysGiveZeroThenTheScanCode) {
    for (uint8_t scan : {72, 75, 77, 80}) pc::push_key(0, scan);
    pc::push_key(' ', 0x39);
    EXPECT_EQ(read_all(), (std::vector<int>{0, 72, 0, 75, 0, 77, 0, 80, ' '}));
}

TEST_F(Services, KbhitLeavesTheKeyWaiting) {
    EXPECT_EQ(pc::kbhit(), 0);
    pc::push_key(0, 72);
    // Asked twice, because a kbhit that used up the key would answer 0 the second time.
    EXPECT_NE(pc::kbhit(), 0);
    EXPECT_NE(pc::kbhit(), 0);
    EXPECT_EQ(pc::getch(), 0);
    EXPECT_NE(pc::kbhit(), 0);  // the scan code still waits
    EXPECT_EQ(pc::getch(), 72);
    EXPECT_EQ(pc::kbhit(), 0);
}

TEST_F(Services, GetchWaitsForAKey) {
    // The buffer is empty, so this key arrives only once getch waits for it. When the host has
    // none left, getch ends with ProcessExit instead of hanging.
    host_.blocking_keys.push_back(test::key_char('N'));
    EXPECT_EQ(pc::getch(), 'N');
    EXPECT_THROW(pc::getch(), pc::ProcessExit);  // no key can ever come
}

TEST_F(Services, RandomSequences) {
    struct RandCase {
        int seed;  // -1: never seeded
        std::vector<int> values;
    };
    // Seed 0 gives 0 and then 346, 130, the start of the unseeded sequence. It is thus a seed of
    // its own, and -1 has to mark the unseeded case.
    const RandCase cases[] = {
        {-1, {346, 130, 10982, 1090, 11656}},
        {0, {0, 346, 130}},
        {1234, {1356, 29133, 21998, 27018, 30398, 13799}},
        {0xFFFF, {19674, 22826, 13739, 4027}},
    };
    for (const auto& c : cases) {
        // Brings back the unseeded generator, so no case continues the sequence of the one before.
        pc::reset_machine();
        if (c.seed >= 0) pc::srand(static_cast<uint16_t>(c.seed));
        std::vector<int> got;
        for (size_t i = 0; i < c.values.size(); ++i) got.push_back(pc::rand());
        EXPECT_EQ(got, c.values) << "seed " << c.seed;
    }
}

TEST_F(Services, SoundDivisorsAndTheLowLimit) {
    struct SoundCase {
        uint16_t hz;
        uint16_t playing, divisor;
    };
    // The order matters, because a refused tone leaves the previous one playing. The divisor has
    // 16 bits and 18 Hz would need about 66,300, so 18 and 0 keep 1000 Hz; 19 is the lowest that
    // fits, and 1 then keeps 19.
    const SoundCase cases[] = {
        {1000, 1000, 1193}, {18, 1000, 1193},   {0, 1000, 1193},    {19, 19, 62799},
        {1, 19, 62799},     {40000, 40000, 29}, {65535, 65535, 18},
    };
    for (const auto& c : cases) {
        pc::sound(c.hz);
        EXPECT_EQ(pc::machine().speaker_hz, c.playing) << c.hz;
        EXPECT_EQ(pc::machine().speaker_divisor, c.divisor) << c.hz;
    }
    pc::nosound();
    EXPECT_EQ(pc::machine().speaker_hz, 0);
    // Seven calls give four tones: the refused ones do not reach the host. The last 0 is nosound.
    EXPECT_EQ(host_.frequencies(), (std::vector<uint16_t>{1000, 19, 40000, 65535, 0}));
}

TEST_F(Services, DelayAdvancesTheGameClock) {
    pc::delay(1);
    int64_t start = host_.machine_us;
    pc::delay(90);
    EXPECT_EQ(host_.machine_us - start, 90000);
    pc::delay(0);
    EXPECT_EQ(host_.machine_us - start, 90000);
}

TEST_F(Services, ConsoleClearPositionAndNewline) {
    pc::textattr(0x4E);
    pc::clrscr();
    // Clearing fills the cells with spaces in the current attribute: 0x4E in the high byte, 0x20
    // in the low.
    for (uint16_t cell : pc::machine().text) ASSERT_EQ(cell, 0x4E20);
    pc::textattr(0x07);
    // gotoxy counts from 1, column first, while the machine's cursor counts from 0: this is row 9,
    // column 24. The 31 characters then end at column 55.
    pc::gotoxy(25, 10);
    pc::cputs("This program needs CGA graphics\n");
    EXPECT_EQ(pc::text_row(9).substr(24, 31), "This program needs CGA graphics");
    EXPECT_EQ(pc::text_row(9).substr(0, 24), std::string(24, ' '));
    EXPECT_EQ(pc::machine().cursor_row, 10);
    EXPECT_EQ(pc::machine().cursor_col, 55);  // "\n" keeps the column
    pc::cputs("x\r!");
    EXPECT_EQ(pc::text_row(10)[55], 'x');
    EXPECT_EQ(pc::text_row(10)[0], '!');
    // The high byte is the colour of the '!': written text takes the new attribute, not the one
    // used for clearing.
    EXPECT_EQ(pc::machine().text[10 * 80] >> 8, 0x07);
    pc::gotoxy(0, 5);  // out of range: the cursor stays
    pc::gotoxy(81, 5);
    EXPECT_EQ(pc::machine().cursor_col, 1);
    pc::gotoxy(80, 25);
    EXPECT_EQ(pc::machine().cursor_col, 79);
    EXPECT_EQ(pc::machine().cursor_row, 24);
    // The BIOS keeps the column in the first byte and the row in the second, both counted from 0.
    EXPECT_EQ(pc::bios_byte(pc::kBiosCursorPos), 79);
    EXPECT_EQ(pc::bios_byte(pc::kBiosCursorPos + 1), 24);
}

TEST_F(Services, ConsoleScrollsAtTheBottom) {
    pc::clrscr();
    pc::cputs("top");
    pc::gotoxy(1, 25);
    // A newline on the last row moves the screen up by one: this text goes to row 23, "top" is
    // lost and the cursor stays on row 24.
    pc::cputs("last\n");
    EXPECT_EQ(pc::text_row(23).substr(0, 4), "last");
    EXPECT_EQ(pc::text_row(0).substr(0, 3), "   ");
    EXPECT_EQ(pc::machine().cursor_row, 24);
}

TEST_F(Services, CursorTypeInTheBiosDataArea) {
    pc::set_cursor_type(11, 12);
    // The end line is in the low byte and the start line in the high byte, the reverse of the
    // argument order.
    EXPECT_EQ(pc::bios_byte(pc::kBiosCursorType), 12);
    EXPECT_EQ(pc::bios_byte(pc::kBiosCursorType + 1), 11);
}

TEST_F(Services, Numbers) {
    struct NumberCase {
        int32_t value;
        bool wide;
        int size;
        const char* text;
    };
    // The size includes the closing zero, so 12345 in 3 bytes becomes "12" and 5 in 1 byte an
    // empty string.
    const NumberCase cases[] = {
        {0, false, 8, "0"},           {7500, false, 8, "7500"},
        {-32768, false, 8, "-32768"}, {32767, false, 8, "32767"},
        {99999, true, 12, "99999"},   {-2147483647 - 1, true, 12, "-2147483648"},
        {12345, false, 3, "12"},      {5, false, 1, ""},
    };
    for (const auto& c : cases) {
        char buf[16];
        // The marks let the check at buf[c.size] notice a write past the given size; the sizes
        // stay below 16, so that byte exists.
        std::memset(buf, '#', sizeof buf);
        char* r = c.wide ? pc::ltoa(c.value, buf, c.size)
                         : pc::itoa(static_cast<int16_t>(c.value), buf, c.size);
        EXPECT_EQ(r, buf);
        EXPECT_STREQ(buf, c.text) << c.value;
        EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer for " << c.value;
    }
    EXPECT_EQ(pc::toupper('y'), 'Y');
    EXPECT_EQ(pc::toupper('Y'), 'Y');
    EXPECT_EQ(pc::toupper('3'), '3');
}

TEST_F(Services, AllocationAndRelease) {
    int32_t before = pc::machine().heap_free;
    void* block = pc::alloc(179);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(pc::machine().heap_free, before - 179);
    // One byte more than is left must be refused and leave the count alone. The cast holds only
    // while the free count is below 65,535.
    EXPECT_EQ(pc::alloc(static_cast<uint16_t>(pc::machine().heap_free + 1)), nullptr);
    // release is given no size, yet the count must rise by exactly the 179 bytes taken.
    pc::release(block);
    EXPECT_EQ(pc::machine().heap_free, before);
}

// A scratch directory made current for one test.
class FindFile : public ::testing::Test {
  protected:
    // Creates an empty file in the current directory; the lookups here depend on names, not on
    // content.
    static void touch(const char* name) { std::fclose(std::fopen(name, "w")); }

    test::TempDir dir_;
};

TEST_F(FindFile, DirectoryOfThatNameDoesNotCount) {
    EXPECT_NE(pc::find_file("bookmark", 4), 0);
    std::filesystem::create_directory("bookmark");
    EXPECT_NE(pc::find_file("bookmark", 4), 0);
    // Needs a file system that tells case apart. The search has to go on past the directory to
    // reach this file.
    touch("BookMark");  // a file beside it, named in other case
    EXPECT_EQ(pc::find_file("bookmark", 4), 0);
}

TEST_F(FindFile, NamesMatchInAnyCaseAndWhole) {
    touch("BOOKMARK");
    touch("bookmark.bak");
    EXPECT_EQ(pc::find_file("bookmark", 4), 0);
    EXPECT_EQ(pc::find_file("BOOKMARK", 4), 0);
    // Part of a name is no match, although two files here begin with it. The answer is 0 only when
    // a file was found.
    EXPECT_NE(pc::find_file("bookmar", 4), 0);
    EXPECT_NE(pc::find_file("korvane.ttl", 4), 0);
}

}  // namespace
