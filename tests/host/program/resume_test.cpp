// The game kept for resuming: where its journal is, that a journal cut anywhere still gives the
// game as far as its last whole mark, that it stays bounded, and what a bad one gets.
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

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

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

// A game followed call by call; the journal cut at every byte gives the game as it was at the
// last mark before the cut, and never anything else.
TEST(Resume, AJournalCutAnywhereGivesTheGameAsFarAsItsLastMark) {
    test::TempDir dir;
    host::Recording game = header();
    std::vector<host::Recording> at_mark;  // the game after each call
    host::ResumeJournal journal;
    std::string error;
    ASSERT_TRUE(journal.start("k.resume", game, error)) << error;
    std::vector<size_t> mark_ends = {read("k.resume").size()};
    at_mark.push_back(game);
    for (int call = 1; call <= 12; ++call) {
        game.calls = call;
        if (call % 3 == 0) game.keys.push_back({call, static_cast<uint8_t>('a' + call), 30});
        if (call == 9) game.keys.push_back({call, 0, 72});
        journal.follow(game);
        at_mark.push_back(game);
        mark_ends.push_back(read("k.resume").size());
    }
    std::string whole = read("k.resume");
    size_t m = 0;
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        while (m + 1 < mark_ends.size() && mark_ends[m + 1] <= cut) ++m;
        write("cut.resume", whole.substr(0, cut));
        host::Recording got;
        host::KeptGame kept = host::load_kept_game("cut.resume", got, error);
        if (cut < mark_ends[0]) {  // not even the start's mark
            EXPECT_NE(kept, host::KeptGame::found) << cut;
            continue;
        }
        const host::Recording& want = at_mark[m];
        if (want.keys.empty()) {
            EXPECT_EQ(kept, host::KeptGame::none) << cut;  // still at its title
            continue;
        }
        ASSERT_EQ(kept, host::KeptGame::found) << cut << ": " << error;
        EXPECT_EQ(host::recording_text(got), host::recording_text(want)) << cut;
    }
    // What a machine that went down can leave after the last write: zeros.
    write("cut.resume", whole + std::string(300, '\0'));
    host::Recording got;
    ASSERT_EQ(host::load_kept_game("cut.resume", got, error), host::KeptGame::found) << error;
    EXPECT_EQ(host::recording_text(got), host::recording_text(game));
    journal.finish();
    EXPECT_FALSE(fs::exists("k.resume"));
}

// A resumed game replays what the journal already holds: nothing is added until it goes on.
TEST(Resume, AResumedGameAddsOnlyWhatComesAfterWhereItStopped) {
    test::TempDir dir;
    host::Recording kept = header();
    kept.keys = {{2, 'x', 45}, {5, '9', 10}};
    kept.calls = 7;
    host::ResumeJournal journal;
    std::string error;
    ASSERT_TRUE(journal.start("k.resume", kept, error)) << error;
    std::string before = read("k.resume");
    EXPECT_EQ(before, host::recording_text(kept));
    host::Recording replayed = header();
    for (int call = 1; call <= 7; ++call) {
        replayed.calls = call;
        if (call == 2) replayed.keys.push_back(kept.keys[0]);
        if (call == 5) replayed.keys.push_back(kept.keys[1]);
        journal.follow(replayed);
    }
    EXPECT_EQ(read("k.resume"), before);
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
    for (int call = 1; call <= 60000; ++call) {
        game.calls = call;
        journal.follow(game);
        if (call % 1000 == 0) largest = std::max<size_t>(largest, fs::file_size("k.resume"));
    }
    EXPECT_LT(largest, 300u << 10);
    host::Recording got;
    ASSERT_EQ(host::load_kept_game("k.resume", got, error), host::KeptGame::found) << error;
    EXPECT_EQ(got.calls, 60000);

    // Keys for close to a recording's limit: given up, with the file gone.
    for (int64_t call = 60001; journal.keeping() && call < 1000000; ++call) {
        game.calls = call;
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
         "not a korvane game kept"},
        {"another file", "volume = 40\nend 3\n", host::KeptGame::damaged, "not a korvane"},
        {"keys out of order", "korvane-recording 1\nseed 3\nkey 9 32 57\nkey 4 32 57\nend 9\n",
         host::KeptGame::damaged, "d.resume"},
        {"too large", "korvane-recording 1\nseed 3\n" + std::string(5u << 20, '#'),
         host::KeptGame::damaged, "larger than"},
    };
    for (const Case& c : cases) {
        write("d.resume", c.text);
        host::Recording got;
        std::string error;
        EXPECT_EQ(host::load_kept_game("d.resume", got, error), c.kept) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    host::Recording got;
    std::string error;
    EXPECT_EQ(host::load_kept_game("none.resume", got, error), host::KeptGame::none);
    fs::create_directory("dir.resume");
    EXPECT_EQ(host::load_kept_game("dir.resume", got, error), host::KeptGame::damaged);
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(Resume, AFifoInItsPlaceIsNeverWaitedOn) {
    test::TempDir dir;
    ASSERT_EQ(mkfifo("fifo.resume", 0600), 0);
    host::Recording got;
    std::string error;
    EXPECT_EQ(host::load_kept_game("fifo.resume", got, error), host::KeptGame::damaged);
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(Resume, AJournalThatCannotBeWrittenIsSaidSo) {
    test::TempDir dir;
    write("plain", "a file where the folder would be\n");
    host::ResumeJournal journal;
    std::string error;
    EXPECT_FALSE(journal.start("plain/k.resume", header(), error));
    EXPECT_NE(error.find("cannot keep the game for resuming"), std::string::npos) << error;
    EXPECT_FALSE(journal.keeping());
}

}  // namespace
