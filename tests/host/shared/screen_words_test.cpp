/*
 * Checks the sentences that ScreenWords gives for the screen whenever the game waits for a key.
 * The first test plays two whole games through a host that asks for the words at each wait before
 * handing over a scripted key. The second sets the fields of a GameState by hand to reach screens
 * that such short games do not show.
 */
#include "host/shared/screen_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game_main.h"
#include "support/test_host.h"

namespace {

// The words heard at each wait for a key, as the game is played.
class ListeningHost : public test::TestHost {
  public:
    std::vector<std::string> heard;
    void wait_key() override {
        // Asked before the base class supplies the key, while game::g still describes the screen
        // the player is looking at.
        std::string words = words_.at_key_wait(game::g);
        if (!words.empty()) heard.push_back(words);
        TestHost::wait_key();
    }

  private:
    // One object for the host's whole life, so it follows both games through.
    host::ScreenWords words_;
};

const std::string kTitle = "Korvane. Press any key.";
const std::string kSpeed = "Enter the game speed, 0 to 9: 0 is slowest, 9 is fastest.";
const std::string kNotADigit = "Enter a number from 0-9.";
const std::string kPhase1 = "Phase 1. Press any key.";
const std::string kGameOver = "Game over. Final score 0. Would you like to play again? Y or N.";
const std::string kNotYN = "Enter a Y or N.";

// Two games given up with Esc, each question once answered wrongly.
TEST(ScreenWords, EveryQuestionAndScreenOfTwoGames) {
    ListeningHost host;
    test::fresh_machine(host);
    // One key per wait, ten in all: 'a' is refused as a speed and 'q' as a yes or no, so each
    // question is followed by its correction. 'Y' leads straight to the speed question, without
    // the title.
    host.blocking_keys = {test::key_char('x'), test::key_char('a'), test::key_char('9'),
                          test::key_char('x'), test::key_char('q'), test::key_char('Y'),
                          test::key_char('a'), test::key_char('9'), test::key_char('x'),
                          test::key_char('N')};
    host.frame_keys[5] = {test::key_esc()};
    host.frame_keys[12] = {test::key_esc()};
    try {
        game::main();
    } catch (const pc::ProcessExit&) {
    }
    // The host is local to this test, so the machine lets go of it before it is destroyed.
    pc::set_host(nullptr);
    EXPECT_TRUE(host.blocking_keys.empty());
    EXPECT_EQ(host.heard,
              (std::vector<std::string>{kTitle, kSpeed, kNotADigit, kPhase1, kGameOver, kNotYN,
                                        kSpeed, kNotADigit, kPhase1, kGameOver}));
}

// The screens a short game does not reach, from the state the game leaves at them.
TEST(ScreenWords, IceStageVictoryAndTheLastShipLost) {
    struct Case {
        int16_t phase, section, lives, key;
        int32_t score;
        std::string words;
    };
    const Case cases[] = {
        {6, 0, 2, 13, 900, "Phase 6, ice stage. Press any key."},
        {12, 0, 1, 13, 5400, "You have flown through every phase. Score 5400. Press any key."},
        {3, 2, -1, 255, 1230, "Game over. Final score 1230. Would you like to play again? Y or N."},
    };
    for (const Case& c : cases) {
        host::ScreenWords words;
        game::GameState g;
        // Each case first goes through the three waits that open a game, with a new ScreenWords,
        // and only the fourth answer is compared.
        words.at_key_wait(g);  // the title
        g.play_again = 'Y';
        words.at_key_wait(g);  // the speed question
        g.phase = 1;
        words.at_key_wait(g);  // phase 1
        g.phase = c.phase;
        g.section = c.section;
        g.lives = c.lives;
        g.key = c.key;
        g.score = c.score;
        EXPECT_EQ(words.at_key_wait(g), c.words);
    }
}

}  // namespace
