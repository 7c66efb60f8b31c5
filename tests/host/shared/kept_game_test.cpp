// The game kept for resuming, as text: a journal cut anywhere gives the game as far as its last
// whole mark, a resumed game adds only what comes after where it stopped, and what is not a
// journal is said so.
#include "host/shared/kept_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

host::Recording header() {
    host::Recording r;
    r.seed = 321;
    r.adapter = pc::Adapter::cga;
    r.machine = pc::MachineKind::at;
    return r;
}

// A game followed call by call, written whole twice on the way; the journal cut at every byte
// gives the game as it was at the last mark before the cut, and never anything else.
TEST(KeptGame, AJournalCutAnywhereGivesTheGameAsFarAsItsLastMark) {
    host::Recording game = header();
    host::JournalText journal;
    std::string whole, error;
    ASSERT_TRUE(journal.whole(game, whole, error)) << error;
    std::vector<host::Recording> at_mark = {game};  // the game after each call
    std::vector<size_t> mark_ends = {whole.size()};
    for (int call = 1; call <= 12; ++call) {
        game.calls = call;
        if (call % 3 == 0) game.keys.push_back({call, static_cast<uint8_t>('a' + call), 30});
        if (call == 9) game.keys.push_back({call, 0, 72});
        whole += journal.added(game);
        at_mark.push_back(game);
        mark_ends.push_back(whole.size());
    }
    size_t m = 0;
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        while (m + 1 < mark_ends.size() && mark_ends[m + 1] <= cut) ++m;
        host::Recording got;
        host::KeptGame kept = host::read_kept_game(whole.substr(0, cut), "k", got, error);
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
    host::Recording got;
    ASSERT_EQ(host::read_kept_game(whole + std::string(300, '\0'), "k", got, error),
              host::KeptGame::found)
        << error;
    EXPECT_EQ(host::recording_text(got), host::recording_text(game));
}

// A resumed game replays what the journal already holds: nothing is added until it goes on.
TEST(KeptGame, AResumedGameAddsOnlyWhatComesAfterWhereItStopped) {
    host::Recording kept = header();
    kept.keys = {{2, 'x', 45}, {5, '9', 10}};
    kept.calls = 7;
    host::JournalText journal;
    std::string whole, error;
    ASSERT_TRUE(journal.whole(kept, whole, error)) << error;
    EXPECT_EQ(whole, host::recording_text(kept));
    host::Recording replayed = header();
    for (int call = 1; call <= 7; ++call) {
        replayed.calls = call;
        if (call == 2) replayed.keys.push_back(kept.keys[0]);
        if (call == 5) replayed.keys.push_back(kept.keys[1]);
        EXPECT_EQ(journal.added(replayed), "") << call;
    }
    replayed.calls = 8;
    replayed.keys.push_back({8, ' ', 57});
    EXPECT_EQ(journal.added(replayed), "key 8 32 57\nend 8\n");
}

// The marks, one a call, would outgrow the game they mark: the journal asks to be written whole
// again after a while, and a game too long to replay from a journal is not kept.
TEST(KeptGame, TheJournalAsksToBeWrittenWholeAndRefusesWhatIsTooLong) {
    host::Recording game = header();
    host::JournalText journal;
    std::string whole, error;
    ASSERT_TRUE(journal.whole(game, whole, error)) << error;
    size_t added = 0;
    int64_t call = 0;
    while (!journal.due_whole()) {
        game.calls = ++call;
        added += journal.added(game).size();
        ASSERT_LT(call, 100000);
    }
    EXPECT_GT(added, host::JournalText::kRewriteBytes);
    EXPECT_LT(added, host::JournalText::kRewriteBytes + 64);
    ASSERT_TRUE(journal.whole(game, whole, error)) << error;
    EXPECT_FALSE(journal.due_whole());
    for (int i = 0; i < 250000; ++i) game.keys.push_back({game.calls, 'x', 45});
    EXPECT_FALSE(journal.whole(game, whole, error));
    EXPECT_NE(error.find("too long to keep for resuming"), std::string::npos) << error;
}

TEST(KeptGame, WhatIsNotAJournalIsSaidSo) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"no marks", "korvane-recording 1\nseed 3\nkey 4 32 57\n",
         "'d' is not a korvane game kept"},
        {"another file", "volume = 40\nend 3\n", "'d' is not a korvane recording"},
        {"keys out of order", "korvane-recording 1\nseed 3\nkey 9 32 57\nkey 4 32 57\nend 9\n",
         "'d' line 4: keys out of order"},
        {"too large", "korvane-recording 1\nseed 3\n" + std::string(5u << 20, '#'),
         "'d' is larger than a game kept for resuming may be"},
    };
    for (const Case& c : cases) {
        host::Recording got;
        std::string error;
        EXPECT_EQ(host::read_kept_game(c.text, "d", got, error), host::KeptGame::damaged) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    host::Recording got;
    std::string error;
    EXPECT_EQ(host::read_kept_game("", "d", got, error), host::KeptGame::damaged);
}

}  // namespace
