// The screen frame as a PNG file: screen dumps and the window's screenshots (libpng only here).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/shared/screen_frame.h"

namespace host {

// The frame as the bytes of an RGB PNG of width x height. False with a message on failure.
bool frame_png(const Frame& frame, int width, int height, std::vector<uint8_t>& png,
               std::string& error);
// Writes the frame as an RGB PNG of width x height. False with a message on failure.
bool write_frame_png(const Frame& frame, int width, int height, const std::string& path,
                     std::string& error);

// The folder the window's F12 screenshots go in: chosen (the settings' screenshot_dir, "~/"
// for the home folder) when given, else korvane in the user's pictures folder, else the
// current one. Made, with the
// folders above it, when missing. False with a message when it cannot be.
bool screenshot_folder(const std::string& chosen, std::string& dir, std::string& error);

}  // namespace host
