// The icon as a desktop finds it: PNGs of every usual size and an SVG, in the hicolor theme's
// layout. Called by the generator's main once the icon is on the screen.
#pragma once
#include <filesystem>
#include <string>

namespace art {

// The sizes in pixels of the PNG icons.
constexpr int kIconPngSizes[] = {16, 32, 48, 64, 128, 256};

// Writes the icon now on the screen as theme/NxN/apps/name.png for every size, each icon pixel
// a square of pixels, and theme/scalable/apps/name.svg. False with a message on failure.
bool write_icons(const std::filesystem::path& theme, const std::string& name);

}  // namespace art
