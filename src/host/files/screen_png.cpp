// The screen frame as a PNG file: screen dumps and the window's screenshots. Apart from
// screen_frame.cpp so that the page, which has no libpng, can still make frames.
#include "host/files/screen_png.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/files/output_file.h"
#include "host/files/paths.h"
#include "host/files/system.h"
#include "platform/host_calls.h"

namespace host {

bool frame_png(const Frame& frame, int width, int height, std::vector<uint8_t>& png,
               std::string& error) {
    std::vector<uint8_t> rgb = rgb_bytes(scale_nearest(frame, width, height));
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    bool ok = png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr);
    png.assign(ok ? size : 0, 0);
    ok = ok && png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr);
    if (!ok) {
        error = std::string("cannot make a PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    png.resize(size);
    return true;
}

bool write_frame_png(const Frame& frame, int width, int height, const std::string& path,
                     std::string& error) {
    // Made in memory, then written as any other output: a failed write leaves the file alone.
    std::vector<uint8_t> png;
    return frame_png(frame, width, height, png, error) &&
           write_output(path, png.data(), png.size(), error);
}

bool screenshot_folder(const std::string& chosen, std::string& dir, std::string& error) {
    dir = chosen;
    // "~/" as a shell would read it, so that a setting can be written as the player says it.
    const char* home = std::getenv("HOME");
    if (dir.rfind("~/", 0) == 0 && home && home[0] == '/') dir = home + dir.substr(1);
    if (dir.empty()) {
        std::string pictures = pictures_dir();
        dir = pictures.empty() ? "." : path_in(pictures, "korvane");
    }
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    std::filesystem::create_directories(dir, ec);
    if (!ec && std::filesystem::is_directory(dir, ec)) return true;
    error = "cannot make the folder '" + pc::message_text(dir, 120) +
            "': " + (ec ? ec.message() : std::string("not a folder"));
    return false;
}

std::string next_screenshot_name(const std::string& dir) {
    for (int n = 1; n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "korvane-%04d.png", n);
        std::string path = dir == "." ? std::string(name) : path_in(dir, name);
        struct stat st;
        if (stat(path.c_str(), &st) != 0 && errno == ENOENT) return path;
    }
    return {};
}

}  // namespace host
