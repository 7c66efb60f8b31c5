// The way back from a host into the emulated PC: everything a host may do to it and all it may
// see of it. The Host interface (host.h) is how the PC calls its host; these are the few calls
// the other way. Hosts use these and no field of the Machine (check-includes holds them to it).
//
// Also for hosts, declared with their neighbours:
//   machine.h   reset_machine, set_host, set_data_dirs; the screen's sizes, Adapter, MachineKind;
//               palette_rgb, text_rgb (the colours the adapter shows)
//   services.h  push_key, keys_waiting (the type-ahead buffer, as the BIOS keeps it), text_row,
//               set_seed_override
//   timing.h    clock_us (the machine's clock), machine_kind_name, machine_kind_from_name
//   font8x8.h   font_glyph (the text screen's font)
//   picture.h   pcx_file_path (where a picture would be read from)
#pragma once
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/machine.h"

namespace pc {

// What the adapter shows now, read-only.
struct ScreenView {
    bool graphics = false;     // graphics mode, else the 80x25 text screen
    uint8_t mode_control = 0;  // port 3D8h and 3D9h: with graphics, they pick the palette
    uint8_t color_select = 0;
    std::span<const uint8_t, kVramSize> vram;               // the two-bank layout
    std::span<const uint16_t, kTextCols * kTextRows> text;  // character low, attribute high
};
ScreenView screen();

// The 256 bytes of the BIOS data area (segment 40h), read-only: for the BIOS dump.
std::span<const uint8_t, 256> bios_data_area();

// The adapter and the machine this run emulates: for recordings.
Adapter machine_adapter();
MachineKind machine_kind();

// A keystroke as it sits in the type-ahead buffer: character (0 for an extended key), scan code.
using BufferedKey = std::pair<uint8_t, uint8_t>;

// The keys waiting in the type-ahead buffer, oldest first.
std::vector<BufferedKey> buffered_keys();

// A mark in the stream of keystrokes entering the buffer: the keys that came after it can be
// listed, or taken back as if never typed. For the recording and replay hosts, which watch or
// replace what the host inside them types during one call.
int key_mark();
std::vector<BufferedKey> keys_since(int mark);
void take_back_keys(int mark);

// Whether the program, at its end, left bookmark's start command for the next program: it
// moved the tail pointer itself after the last keystroke, and the buffer holds exactly "START"
// and Enter. For the window host's hand-off to the terminal at exit.
bool start_command_left();
constexpr char kStartCommand[] = "START\r";

}  // namespace pc
