// The PC the game believes it runs on: CGA video memory and registers, the BIOS data area,
// the 80x25 text screen, the speaker, the graphics library's settings and the C library's
// small state. One trivially copyable object: a fresh machine is a default-constructed one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host_calls.h"  // the calls hosts make on the machine
#include "platform/pc_types.h"
#include "platform/timing_costs.h"

namespace pc {

// BIOS data area offsets (segment 40h).
constexpr int kBiosEquipment = 0x10;
constexpr int kBiosKbdHead = 0x1A;
constexpr int kBiosKbdTail = 0x1C;
constexpr int kBiosKbdBufStart = 0x1E;
constexpr int kBiosKbdBufEnd = 0x3E;  // one past the last slot
constexpr int kBiosVideoMode = 0x49;
constexpr int kBiosColumns = 0x4A;
constexpr int kBiosCursorPos = 0x50;
constexpr int kBiosCursorType = 0x60;
constexpr int kBiosKbdStartPtr = 0x80;
constexpr int kBiosKbdEndPtr = 0x82;

// The graphics library's current settings (viewport, colours, styles).
struct GraphicsState {
    bool initialised = false;
    int16_t mode = 0;  // CGA driver mode 0..4
    uint8_t color = 3;
    int16_t line_style = 0;  // 0 solid, 3 dashed (F8F8h)
    uint16_t line_pattern = 0xFFFF;
    int16_t fill_style = 1;
    uint8_t fill_color = 3;
    int16_t vp_left = 0, vp_top = 0, vp_right = 319, vp_bottom = 199;
    bool vp_clip = true;
    int16_t text_font = 0, text_dir = 0, text_size = 1;
    int16_t cp_x = 0, cp_y = 0;  // current position
};

struct Machine {
    // CGA adapter
    uint8_t vram[kVramSize] = {};
    uint8_t mode_control = 0x29;  // port 3D8h: 80x25 colour text at power-on
    uint8_t color_select = 0x00;  // port 3D9h
    bool graphics = false;        // the adapter shows graphics (BIOS mode 4/5), else text

    // BIOS data area, segment 40h
    uint8_t bios[256] = {};

    // Text screen: character in the low byte, attribute in the high byte
    uint16_t text[kTextCols * kTextRows] = {};
    int16_t cursor_col = 0, cursor_row = 0;  // 0-based
    uint8_t text_attr = 0x07;
    uint8_t cursor_start = 6, cursor_end = 7;

    // Speaker
    uint16_t speaker_hz = 0;  // 0 = off
    uint16_t speaker_divisor = 0;

    // Timing: the machine's clock is the sum of its delays (machine time in microseconds,
    // waits for timed keys included) and of the work charged at the machine's rates (timing.h)
    int64_t delay_us = 0;
    int64_t charged_ps = 0;
    MachineKind kind = MachineKind::pc;
    Rates rates = rates_of(MachineKind::pc);
    int64_t time_at_reset_s = 0;  // the time of day when the machine was switched on

    // C library state
    uint32_t rand_state = 1;
    int16_t pending_scan = -1;  // getch: scan code to return on the next call, or -1
    // The buffer's tail pointer was last moved by the program itself, not by a keystroke: it
    // typed ahead for the next program (bookmark's start command).
    bool program_typed_ahead = false;

    // Graphics library
    GraphicsState gfx;
    Adapter adapter = Adapter::vga;

    // Memory: bytes the allocator may still hand out (a small DOS heap is plenty for the game's one
    // block)
    int32_t heap_free = 64 * 1024;
};

// The one machine and the host behind it.
namespace detail {
inline Machine the_machine;
}
inline Machine& machine() {
    return detail::the_machine;
}
Host& host();

// Where picture files are looked for after the current directory (set by the host's main).
const std::vector<std::string>& data_dirs();

// Adapter mode changes as the BIOS makes them: text mode 3 clears the text screen; graphics
// mode 4 clears video memory. Called by the graphics library.
void enter_text_mode();
void enter_graphics_mode(uint8_t mode_control, uint8_t color_select);

// Pixel access by the CGA layout: the basis of getpixel, dumps and every test.
// Inline: every collision test and every line, bar and text pixel goes through these.
inline int vram_offset(int x, int y) {
    return (y & 1) * kBankSize + (y >> 1) * 80 + (x >> 2);
}

inline uint8_t read_pixel(int x, int y) {
    if (x < 0 || x >= kScreenW || y < 0 || y >= kScreenH) return 0;
    return (machine().vram[vram_offset(x, y)] >> (6 - 2 * (x & 3))) & 3;
}

inline void write_pixel(int x, int y, uint8_t color) {
    if (x < 0 || x >= kScreenW || y < 0 || y >= kScreenH) return;
    uint8_t& b = machine().vram[vram_offset(x, y)];
    int shift = 6 - 2 * (x & 3);
    b = static_cast<uint8_t>((b & ~(3 << shift)) | ((color & 3) << shift));
}

}  // namespace pc
