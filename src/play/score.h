// Score display, the bonus ship and the spare-ship icons.
#pragma once

namespace game {

// Draws the changed score over the old one (taken back to under 100000) and gives the bonus
// ship at 7500. Called by the frame loop when score differs from shown_score.
void show_score();
// The spare-ship icons, at most five. Called by show_score for the bonus ship.
void draw_lives();

}  // namespace game
