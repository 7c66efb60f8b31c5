/*
 * Turns the icon already drawn in the screen's top left corner into a set of files for a desktop
 * theme. The pixels are copied off the screen once, and that copy feeds each PNG and then the SVG,
 * so the picture must be finished before write_icons is called. The first PNG that fails ends the
 * work, leaving the files written so far and no SVG.
 */
#include "icon_files.h"

#include <cstdio>
#include <fstream>

#include "host/files/screen_png.h"
#include "host/shared/screen_frame.h"
#include "pictures.h"

namespace art {
namespace {

host::Frame icon_frame() {
    host::FrameSource screen;
    const host::Frame& full = screen.make();
    host::Frame icon{kIconSize, kIconSize, {}};
    // Row by row, since the SVG code finds a pixel at y * width + x in the result.
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x)
            icon.xrgb.push_back(full.xrgb[static_cast<size_t>(y * full.width + x)]);
    return icon;
}

// One rectangle a run of equal pixels in a row, on a black square.
std::string icon_svg(const host::Frame& icon) {
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\" "
        "width=\"256\" height=\"256\" shape-rendering=\"crispEdges\">\n"
        "<title>Korvane</title>\n"
        "<rect width=\"16\" height=\"16\" fill=\"#000000\"/>\n";
    // A line for a 16x16 icon takes at most 59 characters and the terminator.
    char rect[96];
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width;) {
            uint32_t c = icon.xrgb[static_cast<size_t>(y * icon.width + x)];
            int run = 1;
            while (x + run < icon.width &&
                   icon.xrgb[static_cast<size_t>(y * icon.width + x + run)] == c)
                ++run;
            // Black runs need no rectangle because the background square shows through: 3 black, 5
            // cyan and 8 black pixels give one rectangle at x = 3, width 5.
            if (c != 0) {
                std::snprintf(
                    rect, sizeof rect,
                    "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06x\"/>\n", x, y,
                    run, c & 0xFFFFFFu);
                svg += rect;
            }
            // Skipped runs advance x too; run is at least 1, so the row always ends.
            x += run;
        }
    return svg + "</svg>\n";
}

}  // namespace

bool write_icons(const std::filesystem::path& theme, const std::string& name) {
    const host::Frame icon = icon_frame();
    std::error_code ec;
    for (int size : kIconPngSizes) {
        std::filesystem::path dir =
            theme / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(dir, ec);
        std::string error;
        if (!host::write_frame_png(icon, size, size, (dir / (name + ".png")).string(), error)) {
            std::fprintf(stderr, "korvane_picgen: %s\n", error.c_str());
            return false;
        }
    }
    std::filesystem::path svg = theme / "scalable" / "apps" / (name + ".svg");
    // The error code keeps this from throwing and is not looked at; without the folder the stream
    // fails to open, and the test at the end reports it.
    std::filesystem::create_directories(svg.parent_path(), ec);
    std::ofstream out(svg, std::ios::binary | std::ios::trunc);
    out << icon_svg(icon);
    // Closing flushes the buffered text first, so a write that fails only then still shows in the
    // stream's state.
    out.close();
    if (!out) std::fprintf(stderr, "korvane_picgen: cannot write %s\n", svg.string().c_str());
    return static_cast<bool>(out);
}

}  // namespace art
