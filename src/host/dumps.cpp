#include "host/dumps.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/font8x8.h"
#include "platform/machine.h"
#include "platform/services.h"

namespace host {
namespace {

void put_rgb(Picture& p, int x, int y, uint32_t rgb) {
    size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
    p.rgb[i] = static_cast<uint8_t>(rgb >> 16);
    p.rgb[i + 1] = static_cast<uint8_t>(rgb >> 8);
    p.rgb[i + 2] = static_cast<uint8_t>(rgb);
}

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

std::string failed(const std::string& path) {
    return "cannot write '" + path + "': " + std::strerror(errno);
}

}  // namespace

Picture screen_picture() {
    const pc::Machine& m = pc::machine();
    Picture p;
    if (m.graphics) {
        p.width = pc::kScreenW;
        p.height = pc::kScreenH;
        p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
        uint32_t palette[4];
        for (int i = 0; i < 4; ++i) palette[i] = pc::palette_rgb(i);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) put_rgb(p, x, y, palette[pc::read_pixel(x, y)]);
        return p;
    }
    p.width = pc::kTextCols * 8;
    p.height = pc::kTextRows * 8;
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    for (int row = 0; row < pc::kTextRows; ++row) {
        for (int col = 0; col < pc::kTextCols; ++col) {
            uint16_t cell = m.text[row * pc::kTextCols + col];
            uint8_t attr = static_cast<uint8_t>(cell >> 8);
            uint32_t fg = pc::text_rgb(attr & 15);
            uint32_t bg = pc::text_rgb((attr >> 4) & 7);  // bit 7 blinks, as the CGA starts
            const uint8_t* glyph = pc::font_glyph(static_cast<uint8_t>(cell & 0xFF));
            for (int gy = 0; gy < 8; ++gy)
                for (int gx = 0; gx < 8; ++gx)
                    put_rgb(p, col * 8 + gx, row * 8 + gy, (glyph[gy] & (0x80 >> gx)) ? fg : bg);
        }
    }
    return p;
}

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

bool write_file(const std::string& path, const void* data, size_t size, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = failed(path);
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size;
    if (!ok) error = failed(path);
    if (std::fclose(f) != 0 && ok) {
        error = failed(path);
        ok = false;
    }
    return ok;
}

bool write_png_dump(const std::string& path, std::string& error) {
    Picture p = screen_picture();
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.width);
    image.height = static_cast<png_uint_32>(p.height);
    image.format = PNG_FORMAT_RGB;
    errno = 0;
    if (!png_image_write_to_file(&image, path.c_str(), 0, p.rgb.data(), 0, nullptr)) {
        error = errno ? failed(path) : "cannot write '" + path + "': " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool write_vram_dump(const std::string& path, std::string& error) {
    return write_file(path, pc::machine().vram, sizeof pc::machine().vram, error);
}

bool write_screen_dump(const std::string& path, std::string& error) {
    if (ends_with_ignoring_case(path, ".png")) return write_png_dump(path, error);
    if (ends_with_ignoring_case(path, ".bin")) return write_vram_dump(path, error);
    error = "'" + path + "': a screen dump is .png or .bin";
    return false;
}

bool write_text_dump(const std::string& path, std::string& error) {
    std::string text = text_dump();
    return write_file(path, text.data(), text.size(), error);
}

bool write_bios_dump(const std::string& path, std::string& error) {
    return write_file(path, pc::machine().bios, sizeof pc::machine().bios, error);
}

}  // namespace host
