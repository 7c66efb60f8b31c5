// korvane_picgen DIR ICON_THEME ICON_NAME: draws the title and victory pictures and writes
// DIR/korvane.ttl and DIR/korvane.win, then draws the icon and writes it as ICON_NAME into the
// theme folder ICON_THEME (NxN/apps/ICON_NAME.png, scalable/apps/ICON_NAME.svg). Run by the build.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "icon_files.h"
#include "pictures.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/pcx_encode.h"
#include "platform/services.h"

namespace {

bool write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "korvane_picgen: cannot write %s\n", path.string().c_str());
    return static_cast<bool>(out);
}

// The screen as the game has it when it shows a picture: CGA mode 1, then the cyan-red-grey
// palette by one port write.
void open_screen() {
    pc::reset_machine();
    int16_t driver = pc::CGA, mode = pc::CGAC1;
    pc::initgraph(&driver, &mode, "");
    pc::outport(0x3D8, 0x002E);
}

bool write_picture(const std::filesystem::path& path, void (*draw)()) {
    open_screen();
    draw();
    return write_file(path, pc::pcx_encode(pc::pcx_screen_image()));
}

}  // namespace

int main(int argc, char** argv) {
    std::error_code ec;
    if (argc != 4) {
        std::fprintf(stderr, "usage: korvane_picgen DIR ICON_THEME ICON_NAME\n");
        return 2;
    }
    std::filesystem::path dir(argv[1]);
    std::filesystem::create_directories(dir, ec);
    bool ok = write_picture(dir / "korvane.ttl", art::draw_title);
    ok = write_picture(dir / "korvane.win", art::draw_victory) && ok;
    open_screen();
    art::draw_icon();
    ok = art::write_icons(argv[2], argv[3]) && ok;
    return ok ? 0 : 1;
}
