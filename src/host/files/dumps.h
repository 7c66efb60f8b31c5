// Dumps of the emulated PC for tests and automation: the screen as a picture or as video
// memory, the text screen as text, the BIOS data area. Written by the headless host (at the
// end of a run and for --shot); each returns false with a message naming the file on failure.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// What the adapter shows now as 8-bit RGB rows: 320x200 in the palette in force in graphics
// mode, the 80x25 text screen in the 8x8 font (640x200) in text mode: the window's own picture.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3
};
Picture screen_picture();

// The 25 rows of the text screen, trailing blanks removed, each ended by "\n".
std::string text_dump();

// The screen now, by the file name's ending: ".png" the picture, ".bin" the 16384 bytes of
// video memory. False with a message for any other ending.
bool screen_dump(const std::string& file, std::vector<uint8_t>& bytes, std::string& error);
bool write_screen_dump(const std::string& path, std::string& error);
bool write_text_dump(const std::string& path, std::string& error);
bool write_bios_dump(const std::string& path, std::string& error);

}  // namespace host
