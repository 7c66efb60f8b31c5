/*
 * Switches the emulated PC on, moves its adapter between text and graphics, and turns register
 * values into colours. A reset replaces the whole machine object, then sets text mode through the
 * same function that later mode changes use. The palette is worked out from the two CGA registers
 * at every call, not stored. The host and the data directories live outside the machine, so a
 * reset keeps both.
 */
#include "platform/machine.h"

#include <ctime>
#include <utility>

#include "platform/host.h"
#include "platform/services.h"

namespace pc {
namespace {

std::vector<std::string> the_data_dirs;

// Stands in until a host is set: waits end at once, and no key ever comes.
class NullHost final : public Host {
  public:
    void wait_until(int64_t) override {}
    void poll() override {}
    // No key can come, so returning would leave the buffer still empty; the run ends with status 0
    // instead.
    void wait_key() override { throw ProcessExit{0}; }
    int64_t key_time_us() override { return 0; }
    void speaker(int64_t, uint16_t, uint16_t) override {}
    void frame_end() override {}
};

NullHost null_host;
Host* the_host = &null_host;

constexpr uint32_t kRgbi[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

bool monochrome(Adapter a) {
    return a == Adapter::hercules || a == Adapter::egamono;
}

}  // namespace

void reset_machine(Adapter adapter, MachineKind kind) {
    // Must come first: it wipes every field, so an adapter or kind set earlier would be lost.
    machine() = Machine{};
    Machine& m = machine();
    m.adapter = adapter;
    m.kind = kind;
    m.rates = rates_of(kind);
    m.time_at_reset_s = static_cast<int64_t>(std::time(nullptr));
    m.bios[kBiosEquipment] = monochrome(adapter) ? 0x31 : 0x21;  // one diskette; 80x25 at start
    // Head and tail on the same slot mean an empty buffer.
    set_bios_word(kBiosKbdHead, kBiosKbdBufStart);
    set_bios_word(kBiosKbdTail, kBiosKbdBufStart);
    set_bios_word(kBiosKbdStartPtr, kBiosKbdBufStart);
    set_bios_word(kBiosKbdEndPtr, kBiosKbdBufEnd);
    m.program_typed_ahead = false;
    // Needs m.adapter already set, as that picks mode 7 or mode 3.
    enter_text_mode();  // the machine starts in the adapter's 80x25 text mode
}

void set_host(Host* host) {
    // The pointer is borrowed, so the host must outlive its use or be replaced first.
    the_host = host ? host : &null_host;
}
Host& host() {
    return *the_host;
}

void set_data_dirs(std::vector<std::string> dirs) {
    the_data_dirs = std::move(dirs);
}
const std::vector<std::string>& data_dirs() {
    return the_data_dirs;
}

void enter_text_mode() {
    Machine& m = machine();
    m.graphics = false;
    bool mono = monochrome(m.adapter);
    m.mode_control = 0x29;
    m.color_select = 0x00;
    m.bios[kBiosVideoMode] = mono ? 7 : 3;
    set_bios_word(kBiosColumns, 80);
    // The BIOS mode set also gives the text cursor its default shape.
    if (mono)
        set_cursor_type(11, 12);
    else
        set_cursor_type(6, 7);
    for (auto& cell : m.text) cell = static_cast<uint16_t>(0x0700 | ' ');
    m.cursor_col = 0;
    m.cursor_row = 0;
}

void enter_graphics_mode(uint8_t mode_control, uint8_t color_select) {
    Machine& m = machine();
    m.graphics = true;
    m.mode_control = mode_control;
    m.color_select = color_select;
    // Bit 2 selects mode 5: 0x0E gives 5, 0x0A gives 4.
    m.bios[kBiosVideoMode] = (mode_control & 0x04) ? 5 : 4;
    set_bios_word(kBiosColumns, 40);
    for (auto& b : m.vram) b = 0;
}

uint32_t palette_rgb(int index) {
    const Machine& m = machine();
    index &= 3;
    // Index 0 is the background, any of the 16 colours; the intensity bit below does not touch it.
    if (index == 0) return kRgbi[m.color_select & 0x0F];
    int intense = (m.color_select & 0x10) ? 8 : 0;
    int base;
    // This bit is tested first, so it overrides the palette choice in bit 5 of color_select.
    if (m.mode_control & 0x04) {
        static constexpr int bw[4] = {0, 3, 4, 7};  // cyan, red, light grey
        base = bw[index];
    } else if (m.color_select & 0x20) {
        base = 2 * index + 1;  // cyan, magenta, light grey
    } else {
        base = 2 * index;  // green, red, brown
    }
    // With color_select 0x30 and the mode bit clear, index 1 gives base 3, then 3 | 8 = 11, which
    // is 0x55FFFF.
    return kRgbi[base | intense];
}

uint32_t text_rgb(int color) {
    return kRgbi[color & 15];
}

}  // namespace pc
