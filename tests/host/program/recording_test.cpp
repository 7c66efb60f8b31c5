// Recordings as files: what an oversized, missing or unreadable one gets, and a whole game
// recorded and replayed through the executable.
#include "host/program/recording.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/run_exe.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// ---- The file -------------------------------------------------------------------------------

TEST(RecordingFile, OversizedFilesAndLinesAreRefusedWithoutReadingThemWhole) {
    test::TempDir dir;
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    const std::string head = "korvane-recording 1\nseed 1\n";
    const Case cases[] = {
        {"long-line.rec", head + std::string(1 << 20, 'k'), "line 3: longer than 256"},
        {"big.rec", head + std::string(host::kMaxRecordingBytes, '\n'), "larger than"},
        {"exact-line.rec", head + "# " + std::string(254, 'c') + "\n", "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(c.name, std::ios::binary) << c.text;
        host::Recording r;
        std::string error;
        EXPECT_FALSE(host::load_recording(c.name, r, error));
        EXPECT_NE(error.find(std::string("'") + c.name + "'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(RecordingFile, MissingOrUnreadableFileIsRefusedByName) {
    test::TempDir dir;
    std::filesystem::create_directory("a-directory");
    for (const char* path : {"missing.rec", "a-directory"}) {
        SCOPED_TRACE(path);
        host::Recording r;
        std::string error;
        EXPECT_FALSE(host::load_recording(path, r, error));
        EXPECT_NE(error.find(std::string("cannot read '") + path + "'"), std::string::npos)
            << error;
    }
}

// ---- Through the executable -----------------------------------------------------------------

using Outcome = test::ExeOutcome;

class RecordingRun : public test::ExeTest {
  protected:
    Outcome korvane(const std::vector<std::string>& args) { return test::run_exe(dir_, args); }
    std::string read(const std::string& name) { return test::slurp(dir_ / name); }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
};

// A timed key the game waits for keeps the machine waiting until its time; the recording keeps
// that time, and the replay, with no key script, waits as long.
TEST_F(RecordingRun, KeysTimedAtAWaitReplayAtTheirTime) {
    const char* scripts[] = {
        "@t5000 x 5 x @f40 esc n",                    // at the title
        "x @t9000 5 x @f40 esc n",                    // at the speed question
        "x 5 x @f40 esc @t30000 y x 3 x @f80 esc n",  // at the play-again question
    };
    for (const char* keys : scripts) {
        SCOPED_TRACE(keys);
        Outcome rec = korvane({"--headless", "--seed", "1", "--keys", keys, "--trace", "a.trace",
                               "--record", "timed.rec"});
        ASSERT_EQ(rec.status, 0) << rec.err;
        // A key line with its time: the clock moved for it.
        EXPECT_TRUE(std::regex_search(read("timed.rec"), std::regex("\nkey( [0-9]+){4}\n")))
            << read("timed.rec");
        Outcome rep = korvane({"--headless", "--replay", "timed.rec", "--trace", "b.trace"});
        EXPECT_EQ(rep.status, 0) << rep.err;
        EXPECT_EQ(read("b.trace"), read("a.trace"));
    }
}

TEST_F(RecordingRun, ReplayedGameIsTheRecordedGame) {
    for (const char* machine : {"pc", "turbo", "at", "instant"}) {
        SCOPED_TRACE(machine);
        // Speed 9, steering, firing and a held-down arrow, then Esc and no more games.
        Outcome rec =
            korvane({"--headless", "--seed", "321", "--machine", machine, "--keys",
                     "x 9 x @f5 right @f6 right @f40 space @f41 up @f42 up @f43 up "
                     "@f60 down @f90 space @f300 esc n",
                     "--trace", "a.trace", "--dump-screen", "a.bin", "--record", "game.rec"});
        ASSERT_EQ(rec.status, 0) << rec.err;
        std::string trace = read("a.trace");
        ASSERT_GT(std::count(trace.begin(), trace.end(), '\n'), 250);
        // No seed, no machine and no keys: all come from the recording.
        Outcome rep = korvane(
            {"--headless", "--replay", "game.rec", "--trace", "b.trace", "--dump-screen", "b.bin"});
        EXPECT_EQ(rep.status, 0) << rep.err;
        EXPECT_EQ(read("b.trace"), trace);
        EXPECT_EQ(read("b.bin"), read("a.bin"));
    }
    // A different seed gives a different game, so the seed really came from the file.
    Outcome other = korvane({"--headless", "--seed", "322", "--machine", "instant", "--keys",
                             "x 9 x @f300 esc n", "--trace", "c.trace"});
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_NE(read("c.trace"), read("a.trace"));
}

// A recording made before the machine line replays at the pace it was made at: the delays alone.
TEST_F(RecordingRun, AnOldRecordingReplaysOnTheInstantMachine) {
    Outcome rec =
        korvane({"--headless", "--seed", "44", "--machine", "instant", "--keys",
                 "x 9 x @f20 space @f150 esc n", "--trace", "a.trace", "--record", "new.rec"});
    ASSERT_EQ(rec.status, 0) << rec.err;
    std::string text = read("new.rec");
    const size_t at = text.find("machine instant\n");
    ASSERT_NE(at, std::string::npos) << text;
    write("old.rec", text.erase(at, 16));
    Outcome rep = korvane({"--headless", "--replay", "old.rec", "--trace", "b.trace"});
    EXPECT_EQ(rep.status, 0) << rep.err;
    EXPECT_EQ(read("b.trace"), read("a.trace"));
}

// --machine cannot change a recording's pace: one line says which machine the replay keeps.
TEST_F(RecordingRun, ReplayOnAnotherMachineSaysTheRecordingsMachineIsUsed) {
    Outcome rec = korvane({"--headless", "--seed", "45", "--machine", "at", "--keys",
                           "x 9 x @f30 esc n", "--trace", "a.trace", "--record", "at.rec"});
    ASSERT_EQ(rec.status, 0) << rec.err;
    const std::string said =
        "korvane: --replay plays on the recording's machine, at, not on "
        "--machine turbo\n";
    for (const char* machine : {"turbo", "AT"}) {
        SCOPED_TRACE(machine);
        Outcome rep = korvane(
            {"--headless", "--replay", "at.rec", "--machine", machine, "--trace", "b.trace"});
        EXPECT_EQ(rep.status, 0) << rep.err;
        EXPECT_EQ(rep.err, machine == std::string("turbo") ? said : "");
        EXPECT_EQ(read("b.trace"), read("a.trace"));
    }
}

TEST_F(RecordingRun, BadReplayFileEndsWithStatus2) {
    write("foreign.rec", "GIF89a\x01\x00\x01\x00");
    write("cut.rec", "korvane-recording 1\nseed 5\nkey 3 120 45\n");
    for (const char* name : {"foreign.rec", "cut.rec", "missing.rec"}) {
        SCOPED_TRACE(name);
        Outcome r = korvane({"--headless", "--replay", name, "--keys", "x"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
    }
}

TEST_F(RecordingRun, UnwritableRecordingIsReported) {
    Outcome r = korvane({"--headless", "--keys", "x", "--record", "no-such-dir/x.rec"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("no-such-dir/x.rec"), std::string::npos) << r.err;
}

}  // namespace
