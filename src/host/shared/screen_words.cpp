#include "host/shared/screen_words.h"

namespace host {
namespace {

constexpr int kIcePhase = 6;
constexpr int kVictoryPhase = 12;  // the phase after the last, while its picture is shown
constexpr int kEsc = 27;           // g.key when the player gave up the game
constexpr const char* kSpeedQuestion = "Enter the game speed, 0 to 9: 0 is slowest, 9 is fastest.";

}  // namespace

std::string ScreenWords::at_key_wait(const game::GameState& g) {
    // The title comes before the first game, the first speed question before any phase. A
    // phase screen (the victory picture after the last) comes between sections, with ships left
    // and Esc not pressed. The play-again question is answered by Y or N alone, and Y brings the
    // speed question back; a wrong answer asks again.
    const bool between_sections = g.lives >= 0 && g.key != kEsc && g.section % 6 == 0;
    Screen now;
    std::string words;
    if (g.play_again == 0) {
        now = Screen::title;
        words = "Korvane. Press any key.";
    } else if (last_ == Screen::play_again) {
        now = g.key == 'Y' ? Screen::speed : Screen::play_again;
        words = now == Screen::speed ? kSpeedQuestion : "Enter a Y or N.";
    } else if (last_ == Screen::speed && (g.phase == 0 || !between_sections)) {
        now = Screen::speed;
        words = "Enter a number from 0-9.";
    } else if (g.phase == 0) {
        now = Screen::speed;
        words = kSpeedQuestion;
    } else if (between_sections && g.phase == kVictoryPhase) {
        now = Screen::victory;
        words = "You have flown through every phase. Score " + std::to_string(g.score) +
                ". Press any key.";
    } else if (between_sections) {
        now = Screen::phase;
        words = "Phase " + std::to_string(g.phase) + (g.phase == kIcePhase ? ", ice stage" : "") +
                ". Press any key.";
    } else {
        now = Screen::play_again;
        words = "Game over. Final score " + std::to_string(g.score) +
                ". Would you like to play again? Y or N.";
    }
    last_ = now;
    if (words == said_) return {};
    said_ = words;
    return words;
}

}  // namespace host
