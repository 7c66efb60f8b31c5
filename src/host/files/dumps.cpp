/*
 * Captures the emulated PC's screen, text rows and BIOS data at the moment of the call.
 * screen_dump builds a file's contents in memory, as PNG or raw video memory, and
 * write_screen_dump puts those bytes on disk, so a caller can have the dump without a file.
 */
#include "host/files/dumps.h"

#include <cstdio>
#include <cstring>

#include "host/files/output_file.h"
#include "host/files/screen_png.h"
#include "platform/host_calls.h"

namespace host {
namespace {

// Folds only s, so ext must be lower case; a string shorter than ext never matches.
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

// Blank rows keep their newline, so line n is always screen row n.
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

bool screen_dump(const std::string& file, std::vector<uint8_t>& bytes, std::string& error) {
    if (ends_with_ignoring_case(file, ".png")) {
        Frame f;
        convert_screen(f);
        return frame_png(f, f.width, f.height, bytes, error);
    }
    // Replaces whatever bytes held before; with an unknown ending bytes is left as it was.
    if (ends_with_ignoring_case(file, ".bin")) {
        const auto vram = pc::screen().vram;
        bytes.assign(vram.begin(), vram.end());
        return true;
    }
    error = "'" + pc::message_text(file, 120) + "': a screen dump is .png or .bin";
    return false;
}

bool write_screen_dump(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    // The && keeps write_output from running when no contents could be made, so a refused ending
    // leaves no file behind.
    return screen_dump(path, bytes, error) && write_output(path, bytes.data(), bytes.size(), error);
}

bool write_text_dump(const std::string& path, std::string& error) {
    std::string text = text_dump();
    return write_output(path, text.data(), text.size(), error);
}

bool write_bios_dump(const std::string& path, std::string& error) {
    const auto bios = pc::bios_data_area();
    return write_output(path, bios.data(), bios.size(), error);
}

}  // namespace host
