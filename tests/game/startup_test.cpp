// Program start-up: the adapter check and its questions, the title wait, the depot buffer, the
// start command typed at exit, and the keyboard helpers.
#include "flow/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "flow/game_main.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/pcx_encode.h"
#include "platform/services.h"
#include "state/game_state.h"
#include "state/keyboard.h"
#include "support/temp_dir.h"
#include "support/test_host.h"
#include "support/watch_host.h"

using game::g;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    bool returned;  // the normal end: game::main came back
    int status;     // otherwise the status it ended the process with
};

// The program's early exits arrive as a ProcessExit exception, so a test can look at the machine
// afterwards. A run that finds no key left to read ends this way too, and several tests use that
// to stop at a chosen question.
Outcome run_main() {
    try {
        game::main();
        return {true, 0};
    } catch (const pc::ProcessExit& e) {
        return {false, e.status};
    }
}

// Text at a 1-based column and row of the text screen.
std::string text_at(int col, int row, size_t length) {
    return pc::text_row(row - 1).substr(static_cast<size_t>(col - 1), length);
}

// Looks at the characters only; the colours of the cells are checked separately where they matter.
bool text_screen_blank() {
    for (int r = 0; r < pc::kTextRows; ++r)
        if (pc::text_row(r).find_first_not_of(' ') != std::string::npos) return false;
    return true;
}

// The ring in the BIOS data area starts at 0x1E and holds two bytes a key, character first. Six
// keys therefore put the tail at 0x1E + 12 = 0x2A, and the characters are at every second offset.
bool start_command_queued() {
    const uint8_t expected[] = {'S', 'T', 'A', 'R', 'T', 0x0D};
    if (pc::bios_byte(pc::kBiosKbdHead) != 0x1E || pc::bios_byte(pc::kBiosKbdTail) != 0x2A)
        return false;
    for (int i = 0; i < 6; ++i)
        if (pc::bios_byte(0x1E + 2 * i) != expected[i]) return false;
    return true;
}

// Runs the whole program against a scripted host. The members are public because the bookmark
// test's lambdas reach them through a plain Startup reference, which protected access would not
// allow.
class Startup : public ::testing::Test {
  public:
    test::WatchHost host;
    test::TempDir dir;

    // Called by each test instead of a SetUp, since the adapter differs. It makes the machine
    // anew, so changes to the heap, the BIOS bytes or the keyboard ring must come after it.
    void start(pc::Adapter adapter) {
        test::fresh_machine(host, adapter);
        pc::set_data_dirs({});
    }
    // Adds to the end of the queue, so keys are read in the order in which the calls list them.
    void keys(std::initializer_list<test::Key> ks) {
        for (test::Key k : ks) host.blocking_keys.push_back(k);
    }
    // Keys for one short game: title, speed 5, phase screen, Esc in the first frame, 'n'.
    void one_short_game() {
        keys({test::key_char('x'), test::key_char('5'), test::key_char(' ')});
        // Esc is tied to a frame and is not in the queue of blocking keys, so the 'n' queued below
        // is still the next key for a question after the game.
        host.frame_keys[1] = {test::key_esc()};
        keys({test::key_char('n')});
    }
    // The host is a member of the fixture and is destroyed with it, so the platform must let go of
    // the pointer first.
    void TearDown() override { pc::set_host(nullptr); }
};

TEST_F(Startup, RefusedAdaptersShowTheMessageWaitForAKeyAndEndWithStatusZero) {
    for (pc::Adapter adapter : {pc::Adapter::none, pc::Adapter::pc3270}) {
        SCOPED_TRACE(static_cast<int>(adapter));
        start(adapter);
        std::string shown_at_wait;
        // The text is taken during the wait, while the message is sure to be on the screen, and
        // checked after the run.
        host.on_wait_key = [&] { shown_at_wait = text_at(25, 10, 35) + "|" + text_at(28, 12, 26); };
        keys({test::key_char('q')});
        Outcome out = run_main();
        EXPECT_FALSE(out.returned);
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(shown_at_wait, "This program requires CGA graphics.|Press any key to continue.");
        EXPECT_TRUE(host.blocking_keys.empty()) << "the refusal waits for one key";
        EXPECT_FALSE(pc::machine().graphics);
        EXPECT_EQ(pc::keys_waiting(), 0);
    }
}

TEST_F(Startup, UsableAdaptersOpenCgaMode1WithoutAQuestion) {
    for (pc::Adapter adapter :
         {pc::Adapter::cga, pc::Adapter::mcga, pc::Adapter::ega, pc::Adapter::ega64,
          pc::Adapter::egamono, pc::Adapter::ibm8514, pc::Adapter::att400, pc::Adapter::vga}) {
        SCOPED_TRACE(static_cast<int>(adapter));
        start(adapter);
        bool asked = false;
        // The first wait should be the title's, in graphics. Any character on the text screen at
        // that time means that a question was put.
        host.on_wait_key = [&] { asked = !text_screen_blank(); };
        Outcome out = run_main();  // no keys: the run ends at the title
        EXPECT_FALSE(out.returned);
        EXPECT_FALSE(asked);
        EXPECT_TRUE(pc::machine().graphics);
        EXPECT_EQ(pc::machine().gfx.mode, 1);
        // Driver and mode are the CGA ones for every adapter in the list, the VGA included, so no
        // better mode may be picked.
        EXPECT_EQ(g.graph_driver, 1);
        EXPECT_EQ(g.graph_mode, 1);
        EXPECT_EQ(pc::machine().mode_control, 0x2E);
        EXPECT_EQ(pc::machine().color_select, 0x00);
    }
}

TEST_F(Startup, HerculesAsksAndYesGoesOnIntoGraphics) {
    for (char answer : {'y', 'Y'}) {
        SCOPED_TRACE(answer);
        start(pc::Adapter::hercules);
        std::vector<std::string> question;
        // Keeps only the first wait. The title waits for a key as well and would replace the
        // question with what is on the text screen by then.
        host.on_wait_key = [&] {
            if (question.empty())
                question = {text_at(25, 10, 31), text_at(20, 12, 42), pc::text_row(10)};
        };
        keys({test::key_char(answer)});
        Outcome out = run_main();  // ends at the title, for want of keys
        EXPECT_FALSE(out.returned);
        ASSERT_EQ(question.size(), 3u);
        EXPECT_EQ(question[0], "This program needs CGA graphics");
        EXPECT_EQ(question[1], "Do you have a CGA emulater installed?(Y/N)");
        EXPECT_EQ(question[2].find_first_not_of(' '), std::string::npos);
        EXPECT_TRUE(pc::machine().graphics);
        EXPECT_EQ(pc::machine().gfx.mode, 1);
        EXPECT_EQ(pc::machine().mode_control, 0x2E);
    }
}

TEST_F(Startup, HerculesAnythingButYesClearsTheScreenAndEnds) {
    struct Case {
        test::Key key;
        uint8_t equipment;
        uint8_t cursor_start, cursor_end;
    };
    // Bits 4 and 5 of the equipment byte give the start-up video mode. Both are set in 0x31, which
    // means monochrome; 0x21 and 0x11 are the colour modes and get the cursor at 6..7.
    const Case cases[] = {
        {test::key_char('n'), 0x31, 11, 12},  // monochrome start-up mode: underline at 11..12
        {test::key_char('N'), 0x21, 6, 7},
        {test::key_up(), 0x31, 11, 12},  // an extended key's first code is 0: a refusal
        {test::key_enter(), 0x11, 6, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key.character) * 1000 + c.key.scan);
        start(pc::Adapter::hercules);
        pc::set_bios_byte(pc::kBiosEquipment, c.equipment);
        // Attribute and cursor start with values that none of the cases expects, so the checks
        // pass only if the program sets them.
        pc::textattr(0x1F);
        pc::machine().cursor_start = 0;
        pc::machine().cursor_end = 0;
        keys({c.key});
        Outcome out = run_main();
        EXPECT_FALSE(out.returned);
        EXPECT_EQ(out.status, 0);
        EXPECT_TRUE(host.blocking_keys.empty());
        EXPECT_TRUE(text_screen_blank());
        EXPECT_EQ(pc::machine().text_attr, 0x07);
        EXPECT_EQ(pc::machine().text[0] >> 8, 0x07) << "cleared in light grey on black";
        EXPECT_EQ(pc::machine().cursor_start, c.cursor_start);
        EXPECT_EQ(pc::machine().cursor_end, c.cursor_end);
        EXPECT_FALSE(pc::machine().graphics);
    }
}

TEST_F(Startup, ANormalEndClosesGraphicsAndFreesTheDepotBuffer) {
    start(pc::Adapter::vga);
    const int32_t heap = pc::machine().heap_free;
    int32_t heap_in_game = -1;
    // Samples the heap only while the buffer exists. If it is never allocated, the value stays at
    // -1 and the check below fails.
    host.on_wait_key = [&] {
        if (g.depot_under) heap_in_game = pc::machine().heap_free;
    };
    one_short_game();
    Outcome out = run_main();
    EXPECT_TRUE(out.returned);
    EXPECT_EQ(heap_in_game, heap - game::kDepotUnderSize);
    EXPECT_EQ(pc::machine().heap_free, heap);
    EXPECT_FALSE(pc::machine().graphics);
    EXPECT_EQ(g.fuel_rate, 5);
    // The key typed was a small 'n'; the answer is stored as a capital.
    EXPECT_EQ(g.play_again, 'N');
    EXPECT_FALSE(start_command_queued()) << "no bookmark, no start command";
}

TEST_F(Startup, BookmarkTypesStartOnEveryWayOutButOutOfMemory) {
    struct Case {
        const char* name;
        pc::Adapter adapter;
        std::function<void(Startup&)> arrange;
        bool returned;
        int status;
        bool queued;
    };
    // Three ways out queue the command, two of them through an early exit with status 0. Running
    // out of memory ends with status 1 and must leave the keyboard ring without it.
    const Case cases[] = {
        {"normal end", pc::Adapter::vga, [](Startup& t) { t.one_short_game(); }, true, 0, true},
        {"refused adapter", pc::Adapter::none, [](Startup& t) { t.keys({test::key_char('k')}); },
         false, 0, true},
        {"question declined", pc::Adapter::hercules,
         [](Startup& t) { t.keys({test::key_char('n')}); }, false, 0, true},
        {"out of memory", pc::Adapter::vga,
         [](Startup& t) {
             pc::machine().heap_free = 0;
             t.keys({test::key_char('x')});
         },
         false, 1, false},
    };
    dir.touch("bookmark");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.adapter);
        // Has to follow start, which would otherwise undo the emptied heap of the last case.
        c.arrange(*this);
        Outcome out = run_main();
        EXPECT_EQ(out.returned, c.returned);
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(start_command_queued(), c.queued);
        if (c.queued) {
            EXPECT_EQ(pc::keys_waiting(), 6);
            // Head and tail are 16-bit words, so their high bytes must be 0 for the ring to be
            // read from the right place.
            EXPECT_EQ(pc::bios_byte(pc::kBiosKbdHead + 1), 0);
            EXPECT_EQ(pc::bios_byte(pc::kBiosKbdTail + 1), 0);
            // Read back as the command interpreter would.
            std::string typed;
            while (pc::keys_waiting() > 0) typed += static_cast<char>(pc::getch());
            EXPECT_EQ(typed, "START\r");
        }
    }
}

TEST_F(Startup, ADirectoryNamedBookmarkDoesNotCount) {
    // The name is right and only the kind is wrong, so a check for mere existence would queue the
    // command here.
    fs::create_directory("bookmark");
    start(pc::Adapter::none);
    keys({test::key_char('k')});
    Outcome out = run_main();
    EXPECT_EQ(out.status, 0);
    EXPECT_FALSE(start_command_queued());
    EXPECT_EQ(pc::keys_waiting(), 0);
}

TEST_F(Startup, StartCommandWritesOnlyTheLowPointerBytesAndTheCharacters) {
    // The name counts in small or capital letters but must match as a whole. The empty entry
    // creates no file at all.
    for (const char* marker : {"bookmark", "BOOKMARK", "", "bookmark.txt"}) {
        SCOPED_TRACE(marker);
        test::TempDir here;
        if (*marker) here.touch(marker);
        bool expected = std::string(marker) == "bookmark" || std::string(marker) == "BOOKMARK";
        start(pc::Adapter::vga);
        // Gives all 256 offsets different values, since 7 is odd, so a stray write is very likely
        // to show.
        for (int i = 0; i < 256; ++i) pc::set_bios_byte(i, static_cast<uint8_t>(i * 7 + 3));
        uint8_t before[256];
        for (int i = 0; i < 256; ++i) before[i] = pc::bios_byte(i);
        game::queue_start_command();
        // The scan code bytes between the characters are not written: offset 0x1F keeps its 31 * 7
        // + 3 = 220. Without a marker file nothing in the area may change.
        const std::map<int, uint8_t> written = {{0x1A, 0x1E}, {0x1C, 0x2A}, {0x1E, 'S'},
                                                {0x20, 'T'},  {0x22, 'A'},  {0x24, 'R'},
                                                {0x26, 'T'},  {0x28, 0x0D}};
        for (int i = 0; i < 256; ++i) {
            auto w = written.find(i);
            uint8_t want = expected && w != written.end() ? w->second : before[i];
            EXPECT_EQ(pc::bios_byte(i), want) << "offset " << i;
        }
    }
}

TEST_F(Startup, OutOfMemoryPrintsInYellowOnRedAndLeavesGraphicsOpen) {
    start(pc::Adapter::vga);
    pc::machine().heap_free = 100;
    keys({test::key_char('x')});
    Outcome out = run_main();
    EXPECT_FALSE(out.returned);
    EXPECT_EQ(out.status, 1);
    // "\n\r" first: one line down, back to column 1.
    EXPECT_EQ(text_at(1, 2, 20), "Not enough memory!!!");
    // The high byte of a cell is its attribute, here yellow (14) on red (4). Index kTextCols is
    // the first cell of the second line, where the message starts.
    EXPECT_EQ(pc::machine().text[pc::kTextCols] >> 8, 0x4E);
    EXPECT_EQ(pc::machine().cursor_row, 2);
    EXPECT_EQ(pc::machine().cursor_col, 0);
    EXPECT_TRUE(pc::machine().graphics);
    EXPECT_EQ(g.depot_under, nullptr);
}

TEST_F(Startup, KeysTypedBeforeTheTitleWaitIsOverAreDiscarded) {
    start(pc::Adapter::vga);
    pc::push_key('1', 2);  // typed ahead of the start
    // And one typed in every wait while the title is up, before its key is read.
    host.on_wait_until = [] {
        // The three conditions single out the time when the title is up: graphics open, depot
        // buffer not yet allocated, no key stored. A flush made before the wait instead of after
        // it would let this '2' end the title.
        if (pc::machine().graphics && g.depot_under == nullptr && g.key == 0) pc::push_key('2', 3);
    };
    keys({test::key_char('7')});
    Outcome out = run_main();  // the speed question finds no key and the run ends
    EXPECT_FALSE(out.returned);
    EXPECT_EQ(g.key, '7') << "the title ended on the first key after the wait";
    // The buffer is already there when the speed question runs out of keys, so the run did get
    // past the title.
    EXPECT_NE(g.depot_under, nullptr);
    EXPECT_EQ(g.phase, 0) << "no game was started";
}

TEST_F(Startup, TheTitleIsShownInTheCyanRedGreyPalette) {
    pc::PcxImage title;
    title.width = 320;
    title.height = 200;
    title.pixels.resize(320 * 200);
    // Uses all four colours in blocks of 8 pixels and shifts them by one colour on each line, so
    // swapped banks, a line out of place or a wrong colour number shows up.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            title.pixels[y * 320 + x] = static_cast<uint32_t>((x / 8 + y) % 4);
    title.palette = {0x000000, 0x00AAAA, 0xAA0000, 0xAAAAAA};
    dir.write("korvane.ttl", pc::pcx_encode(title));
    start(pc::Adapter::vga);
    // Stays at -1 if the program never waits for a key, so a title that is skipped cannot pass as
    // one without errors.
    int mismatches = -1;
    uint8_t mode_control = 0;
    host.on_wait_key = [&] {
        mode_control = pc::machine().mode_control;
        mismatches = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                mismatches += pc::read_pixel(x, y) != title.pixels[y * 320 + x];
    };
    run_main();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(mode_control, 0x2E);
}

TEST(Keyboard, GetKeyGivesCharactersAndExtendedKeysAs300PlusScan) {
    struct Case {
        test::Key key;
        int16_t code;
    };
    // An extended key has character 0 and is told by its scan code: up is 72 and gives 372, F1 is
    // 59 and gives 359. The empty ring afterwards shows that both codes of such a key were taken.
    const Case cases[] = {
        {test::key_char('a'), 97}, {test::key_esc(), 27},   {test::key_space(), 32},
        {test::key_enter(), 13},   {test::key_up(), 372},   {test::key_left(), 375},
        {test::key_right(), 377},  {test::key_down(), 380}, {{0, 59}, 359},  // F1
    };
    test::TestHost host;
    test::fresh_machine(host);
    for (const Case& c : cases) {
        pc::push_key(c.key.character, c.key.scan);
        EXPECT_EQ(game::get_key(), c.code);
        EXPECT_EQ(pc::keys_waiting(), 0);
    }
    pc::set_host(nullptr);
}

TEST(Keyboard, FlushMovesOnlyTheHeadLowByteToTheTail) {
    test::TestHost host;
    test::fresh_machine(host);
    // With the ring empty at 0x1E, the 15 keys kept fill 0x1E to 0x3A. The getch moves the head to
    // 0x20, and the 'b' goes to 0x3C and wraps the tail to 0x1E. The flush is thus tested with the
    // tail below the head.
    for (int i = 0; i < 20; ++i) pc::push_key('a', 30);  // wraps the ring, 15 kept
    pc::getch();
    pc::push_key('b', 48);
    uint8_t before[256];
    for (int i = 0; i < 256; ++i) before[i] = pc::bios_byte(i);
    game::flush_keyboard();
    EXPECT_EQ(pc::keys_waiting(), 0);
    for (int i = 0; i < 256; ++i) {
        // The head's low byte is the one byte allowed to change and is checked after the loop. The
        // old keys stay in the ring and are merely no longer waiting.
        if (i == pc::kBiosKbdHead) continue;
        EXPECT_EQ(pc::bios_byte(i), before[i]) << "offset " << i;
    }
    EXPECT_EQ(pc::bios_byte(pc::kBiosKbdHead), before[pc::kBiosKbdTail]);
    pc::set_host(nullptr);
}

TEST(Keyboard, WaitAnyKeyFlushesShowsThePromptAndStoresTheKey) {
    test::TestHost host;
    test::fresh_machine(host);
    int16_t d = pc::CGA, m = pc::CGAC1;
    pc::initgraph(&d, &m, "");
    pc::push_key('z', 44);  // typed ahead: thrown away
    // This key is handed over only when the program waits, so the flush cannot throw it away as it
    // does the 'z'.
    host.blocking_keys = {test::key_right()};
    game::wait_any_key();
    EXPECT_EQ(g.key, 377);
    int red = 0, other = 0;
    for (int y = 180; y < 188; ++y)
        for (int x = 0; x < 320; ++x) {
            int p = pc::read_pixel(x, y);
            bool inside = x >= 60 && x < 60 + 26 * 8;
            red += inside && p == 2;
            // Counts whatever is neither background nor prompt: a lit pixel outside the text's
            // box, or one inside it in a colour other than 2.
            other += p != 0 && (!inside || p != 2);
        }
    // Only a lower bound, enough to show that text was drawn; the shapes of the letters are not
    // checked.
    EXPECT_GT(red, 100);
    EXPECT_EQ(other, 0);
    pc::set_host(nullptr);
}

}  // namespace
