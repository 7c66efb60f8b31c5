// The project's own title and victory pictures and its icon, drawn on the emulated screen in
// the cyan-red-grey palette. Called by the generator's main.
#pragma once

namespace art {

// Clears the screen and draws the title: the name, a ship in a cave, the hint to press a key.
void draw_title();
// Clears the screen and draws the victory picture: eleven phases won.
void draw_victory();

// The icon's side in pixels.
constexpr int kIconSize = 16;
// Draws the icon on a cleared screen, in its top left kIconSize x kIconSize pixels.
void draw_icon();

}  // namespace art
