// The game kept for resuming in a file: where its journal is, that it stays bounded, and what a
// bad or unwritable one gets.
#include "host/program/resume.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, with no error. Binary mode keeps the
// bytes exact, which the comparisons of whole journals rely on.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the old contents. The stream is a temporary, so the text is flushed and closed before
// the call returns and the next load sees it whole.
void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Carries no keys, so two recordings built from it differ only in the keys and calls a test adds.
host::Recording header() {
    host::Recording r;
    r.seed = 321;
    r.adapter = pc::Adapter::cga;
    r.machine = pc::MachineKind::at;
    return r;
}

TEST(Resume, TheJournalIsBesideTheSettingsFileUnlessNoneIsKept) {
    struct Case {
        const char* settings_file;
        bool resume;
        const char* replay;
        const char* journal;
    };
    // The journal takes the settings file's folder and stem, with .resume for .conf. An empty
    // settings path, resume turned off or a replay given each yields an empty path.
    for (Case c : {Case{"/home/a/.config/korvane/korvane.conf", true, "",
                        "/home/a/.config/korvane/korvane.resume"},
                   Case{"/tmp/mine.conf", true, "", "/tmp/mine.resume"}, Case{"", true, "", ""},
                   Case{"/tmp/k.conf", false, "", ""}, Case{"/tmp/k.conf", true, "game.rec", ""}}) {
        host::Options o;
        o.settings_file = c.settings_file;
        o.resume = c.resume;
        o.replay = c.replay;
        EXPECT_EQ(host::resume_path(o), c.journal) << c.settings_file;
    }
}

// A resumed game replays what the journal already holds: nothing is added until it goes on.
TEST(Resume, AResumedGameAddsOnlyWhatComesAfterWhereItStopped) {
    test::TempDir dir;
    host::Recording kept = header();
    // Each key starts with the number of the call it arrived at: 'x' at call 2, '9' at call 5. The
    // game stopped at call 7, after its last key.
    kept.keys = {{2, 'x', 45}, {5, '9', 10}};
    kept.calls = 7;
    host::ResumeJournal journal;
    std::string error;
    ASSERT_TRUE(journal.start("k.resume", kept, error)) << error;
    std::string before = read("k.resume");
    EXPECT_EQ(before, host::recording_text(kept));
    host::Recording replayed = header();
    // Plays the kept game back as a resumed run would, each key joining at its own call. Up to
    // call 7 the journal must stay byte for byte the same.
    for (int call = 1; call <= 7; ++call) {
        replayed.calls = call;
        if (call == 2) replayed.keys.push_back(kept.keys[0]);
        if (call == 5) replayed.keys.push_back(kept.keys[1]);
        journal.follow(replayed);
    }
    EXPECT_EQ(read("k.resume"), before);
    // Call 8 is the first past the kept 7, so its key (a space, written as 32) and a new end mark
    // are appended after the untouched old text.
    replayed.calls = 8;
    replayed.keys.push_back({8, ' ', 57});
    journal.follow(replayed);
    EXPECT_EQ(read("k.resume"), before + "key 8 32 57\nend 8\n");
}

// A mark a call would outgrow the game it marks: the journal is written whole again now and
// then, and a game too long to replay from a journal is no longer kept.
TEST(Resume, TheJournalStaysBounded) {
    test::TempDir dir;
    host::Recording game = header();
    game.keys.push_back({1, 'x', 45});
    host::ResumeJournal journal;
    std::string error;
    ASSERT_TRUE(journal.start("k.resume", game, error));
    size_t largest = 0;
    // No keys come in here, so only marks could make the file grow. Appending "end N" for all
    // 60000 calls would take about 589000 bytes, well over the 307200 allowed below.
    for (int call = 1; call <= 60000; ++call) {
        game.calls = call;
        journal.follow(game);
        if (call % 1000 == 0) largest = std::max<size_t>(largest, fs::file_size("k.resume"));
    }
    EXPECT_LT(largest, 300u << 10);
    // Rewriting must not lose the position: the file still loads, at the last call followed.
    host::Recording got;
    ASSERT_EQ(host::load_kept_game("k.resume", got, error), host::KeptGame::found) << error;
    EXPECT_EQ(got.calls, 60000);

    // Keys for close to a recording's limit: given up, with the file gone.
    for (int64_t call = 60001; journal.keeping() && call < 1000000; ++call) {
        game.calls = call;
        // A hundred keys a call reach the limit quickly. The loop's cap on calls ends the test
        // with a failure if the journal never gives up.
        for (int i = 0; i < 100; ++i) game.keys.push_back({call, 'x', 45});
        journal.follow(game);
    }
    EXPECT_FALSE(journal.keeping());
    EXPECT_FALSE(fs::exists("k.resume"));
}

TEST(Resume, WhatIsNotAJournalIsSaidSo) {
    test::TempDir dir;
    struct Case {
        const char* what;
        std::string text;
        host::KeptGame kept;
        const char* message;
    };
    const Case cases[] = {
        {"no marks", "korvane-recording 1\nseed 3\nkey 4 32 57\n", host::KeptGame::damaged,
         "'d.resume' is not a korvane game kept"},
        {"too large", "korvane-recording 1\nseed 3\n" + std::string(5u << 20, '#'),
         host::KeptGame::damaged, "larger than"},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file, so the name in the expected message holds for every
        // row.
        write("d.resume", c.text);
        host::Recording got;
        std::string error;
        EXPECT_EQ(host::load_kept_game("d.resume", got, error), c.kept) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    host::Recording got;
    std::string error;
    // A missing file means there is no kept game, which is told apart from something present but
    // unusable, such as the directory below.
    EXPECT_EQ(host::load_kept_game("none.resume", got, error), host::KeptGame::none);
    fs::create_directory("dir.resume");
    EXPECT_EQ(host::load_kept_game("dir.resume", got, error), host::KeptGame::damaged);
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(Resume, AFifoInItsPlaceIsNeverWaitedOn) {
    test::TempDir dir;
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // plain open would hang the test.
    ASSERT_EQ(mkfifo("fifo.resume", 0600), 0);
    host::Recording got;
    std::string error;
    EXPECT_EQ(host::load_kept_game("fifo.resume", got, error), host::KeptGame::damaged);
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(Resume, AJournalThatCannotBeWrittenIsSaidSo) {
    test::TempDir dir;
    // A regular file used as a parent folder makes the open fail whatever the user's permissions,
    // even for root.
    write("plain", "a file where the folder would be\n");
    host::ResumeJournal journal;
    std::string error;
    EXPECT_FALSE(journal.start("plain/k.resume", header(), error));
    EXPECT_NE(error.find("cannot keep the game for resuming"), std::string::npos) << error;
    EXPECT_FALSE(journal.keeping());
}

}  // namespace
