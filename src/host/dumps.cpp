/*
 * Saves the emulated machine's state as it is at the moment of the call: the screen as RGB rows,
 * PNG or raw video memory, the text rows, and the BIOS data. write_screen_dump chooses between PNG
 * and memory by the path's ending. The writers hand back the result and error of the output
 * function they end in.
 */
#include "host/dumps.h"

#include <cstdio>
#include <cstring>

#include "host/output_file.h"
#include "host/screen_frame.h"
#include "platform/machine.h"
#include "platform/message_text.h"
#include "platform/services.h"

namespace host {
namespace {

// Only s is folded to lower case, so ext must be given in lower case: "SHOT.PNG" matches ".png".
bool ends_with_ignoring_case(const std::string& s, const char* ext) {
    size_t n = std::strlen(ext);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ext[i]) return false;
    }
    return true;
}

}  // namespace

Picture screen_picture() {
    Frame f;
    convert_screen(f);
    Picture p;
    p.width = f.width;
    p.height = f.height;
    p.rgb = rgb_bytes(f.xrgb);
    return p;
}

// A blank row still gives its newline, so line numbers match screen rows.
std::string text_dump() {
    std::string out;
    for (int row = 0; row < pc::kTextRows; ++row) {
        std::string line = pc::text_row(row);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line;
        out += '\n';
    }
    return out;
}

bool write_png_dump(const std::string& path, std::string& error) {
    Frame f;
    convert_screen(f);
    return write_frame_png(f, f.width, f.height, path, error);
}

bool write_vram_dump(const std::string& path, std::string& error) {
    return write_output(path, pc::machine().vram, sizeof pc::machine().vram, error);
}

// Any other ending is refused before a file is touched.
bool write_screen_dump(const std::string& path, std::string& error) {
    if (ends_with_ignoring_case(path, ".png")) return write_png_dump(path, error);
    if (ends_with_ignoring_case(path, ".bin")) return write_vram_dump(path, error);
    error = "'" + pc::message_text(path, 120) + "': a screen dump is .png or .bin";
    return false;
}

bool write_text_dump(const std::string& path, std::string& error) {
    std::string text = text_dump();
    return write_output(path, text.data(), text.size(), error);
}

bool write_bios_dump(const std::string& path, std::string& error) {
    return write_output(path, pc::machine().bios, sizeof pc::machine().bios, error);
}

}  // namespace host
