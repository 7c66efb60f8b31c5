// The hand-off at exit: bookmark's start command, and nothing else, reaches the terminal, in
// process through a terminal that notes what it is given (start_command_terminal_test.cpp has
// the real executable in a pseudo-terminal).
#include "host/program/start_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "flow/startup.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "support/run_exe.h"
#include "support/temp_dir.h"

namespace {

// A terminal that notes what would be typed into it.
class NotingTerminal : public host::Terminal {
  public:
    bool foreground = true;
    // False makes type refuse from the first key on, so typed stays empty although the terminal
    // was opened.
    bool takes_keys = true;
    int opened = 0;
    std::string typed;

    int open_foreground(std::string& why) override {
        ++opened;
        // The reason is expected to reach standard error: the refusal test looks for the end of
        // this text there.
        if (!foreground) why = "the game is not in the terminal's foreground";
        // 99 is a made-up descriptor, which type and close check they are given back; -1 reports
        // failure.
        return foreground ? 99 : -1;
    }
    bool type(int fd, char c) override {
        EXPECT_EQ(fd, 99);
        if (takes_keys) typed += c;
        return takes_keys;
    }
    void close(int fd) override { EXPECT_EQ(fd, 99); }
};

// What a hand-off wrote on standard error.
struct HandOff {
    std::string typed;
    std::string err;
};

// Runs one hand-off with a temporary file in place of standard error, then reads back whatever was
// written to it.
HandOff hand_off(bool allowed, NotingTerminal& terminal) {
    std::FILE* err = std::tmpfile();
    HandOff h;
    h.typed = host::hand_off_start_command(allowed, terminal, err);
    // The stream goes from writing to reading, which C allows only after a repositioning; it also
    // puts the reading at the start.
    std::rewind(err);
    // c is an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(err)) != EOF;) h.err += static_cast<char>(c);
    std::fclose(err);
    return h;
}

void type_keys(const std::string& keys) {
    // All keys share one scan code, so the cases differ only in their characters.
    for (char c : keys) pc::push_key(static_cast<uint8_t>(c), 0x1C);
}

TEST(StartCommand, OnlyTheQueuedCommandIsTyped) {
    struct Case {
        const char* what;
        bool bookmark;
        const char* before;  // keys in the buffer when the game ends
        const char* after;   // keys that come after the game queued its command
        bool allowed;
        const char* typed;
    } cases[] = {
        {"bookmark", true, "", "", true, "START\r"},
        {"bookmark over the player's keys", true, "rm -rf ~\r", "", true, "START\r"},
        {"the player's keys, no bookmark", false, "echo hi>PWNED\r", "", true, ""},
        {"the player typed the command, no bookmark", false, "START\r", "", true, ""},
        {"a key after the command", true, "", "x", true, ""},
        {"turned off", true, "", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        if (c.bookmark) dir.touch("bookmark");
        // Clears what the previous case left in the key buffer; it has to come before the first
        // keys are typed.
        pc::reset_machine();
        type_keys(c.before);
        game::queue_start_command();
        type_keys(c.after);
        NotingTerminal terminal;
        HandOff h = hand_off(c.allowed, terminal);
        EXPECT_EQ(h.typed, c.typed);
        EXPECT_EQ(terminal.typed, c.typed);
        // Declining to type is silent; only a terminal that refuses gets a message.
        EXPECT_EQ(h.err, "");
        // The first character decides: 'S' expects one opening, the terminator of "" expects none,
        // so the terminal is not even opened when there is nothing to type.
        EXPECT_EQ(terminal.opened, *c.typed ? 1 : 0);
    }
}

TEST(StartCommand, TheProgramsOwnTypeAheadIsTypedOnlyWhenItIsTheCommand) {
    pc::reset_machine();
    // As queue_start_command does, but with another command.
    pc::set_bios_byte(pc::kBiosKbdHead, 0x1E);
    // Each key takes two bytes, so three keys put the tail at 0x1E + 6 = 0x24.
    pc::set_bios_byte(pc::kBiosKbdTail, 0x1E + 2 * 3);
    // Only the character bytes, at 0x1E, 0x20 and 0x22, are set; the scan code bytes between them
    // are left alone.
    for (int i = 0; i < 3; ++i) pc::set_bios_byte(0x1E + 2 * i, static_cast<uint8_t>("DIR"[i]));
    NotingTerminal terminal;
    EXPECT_EQ(hand_off(true, terminal).typed, "");
    EXPECT_EQ(terminal.opened, 0);
}

TEST(StartCommand, ATerminalThatWillNotTakeItGetsOneLineInstead) {
    struct Case {
        bool foreground;
        bool takes_keys;
        const char* says;
    } cases[] = {
        {false, true, "not in the terminal's foreground"},
        {true, false, "the terminal takes no typed keys"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        dir.touch("bookmark");
        pc::reset_machine();
        game::queue_start_command();
        NotingTerminal terminal;
        terminal.foreground = c.foreground;
        terminal.takes_keys = c.takes_keys;
        HandOff h = hand_off(true, terminal);
        EXPECT_EQ(h.typed, "");
        EXPECT_EQ(terminal.typed, "");
        EXPECT_NE(h.err.find(c.says), std::string::npos) << h.err;
        EXPECT_NE(h.err.find("would have been: START<Enter>\n"), std::string::npos) << h.err;
        // With a single line, the reason and the command found above must both be on it.
        EXPECT_EQ(test::lines_of(h.err).size(), 1u) << h.err;
    }
}

}  // namespace
