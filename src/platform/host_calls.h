// The way back from a host into the emulated PC: everything a host may do to it and all it may
// see of it. The Host interface (host.h) is how the PC calls its host; these are the calls the
// other way, and a host includes nothing else of the platform (check-includes holds it to that,
// and a host's include root holds no other platform header).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/font8x8.h"       // font_glyph: the text screen's font
#include "platform/message_text.h"  // message_text: outside input as a message may quote it
#include "platform/pc_types.h"

namespace pc {

class Host;

// Switches the machine on afresh, as the adapter and machine given. Called by main (and by the
// page) before the game, and by tests.
void reset_machine(Adapter adapter = Adapter::vga, MachineKind kind = MachineKind::pc);
// The host the PC calls from now on; nullptr for none (waits end at once, no key ever comes).
void set_host(Host* host);
// Where picture files are looked for after the current directory.
void set_data_dirs(std::vector<std::string> dirs);
// The file the game would read for the picture of that name now, or empty; says nothing. For
// the check that no output of the run writes over a picture the game will show.
std::string pcx_file_path(const char* name);
// Overrides the time of day for the random seed (the command line's --seed), or -1 to clear.
void set_seed_override(int32_t seed);

// The machines the game can keep the pace of, the default first. machine_kind_from_name is
// false for a name not in the table, spelt as it spells them.
std::span<const MachineModel> machine_models();
bool machine_kind_from_name(const std::string& name, MachineKind& kind);
const char* machine_kind_name(MachineKind kind);

// The machine's clock in microseconds: its delays plus its charged time. For the trace, the
// speaker's rendering and the keyboard's repeat.
int64_t clock_us();

// BIOS type-ahead buffer, written as the BIOS keyboard handler does. Returns false (key
// dropped) when the buffer already holds 15 keys.
bool push_key(uint8_t character, uint8_t scan);
int keys_waiting();

// What the adapter shows now, read-only.
struct ScreenView {
    bool graphics = false;     // graphics mode, else the 80x25 text screen
    uint8_t mode_control = 0;  // port 3D8h and 3D9h: with graphics, they pick the palette
    uint8_t color_select = 0;
    std::span<const uint8_t, kVramSize> vram;               // the two-bank layout
    std::span<const uint16_t, kTextCols * kTextRows> text;  // character low, attribute high
};
ScreenView screen();
// RGB of colour index 0..3 in the palette that the registers select now (0xRRGGBB).
uint32_t palette_rgb(int index);
// RGB of a 16-colour text attribute colour 0..15 (CGA RGBI).
uint32_t text_rgb(int color);
// Row 0..24 of the text screen as characters, for dumps and tests.
std::string text_row(int row);

// The 256 bytes of the BIOS data area (segment 40h), read-only: for the BIOS dump.
std::span<const uint8_t, 256> bios_data_area();

// The adapter and the machine this run emulates: for recordings.
Adapter machine_adapter();
MachineKind machine_kind();

// A keystroke as it sits in the type-ahead buffer: character (0 for an extended key), scan code.
using BufferedKey = std::pair<uint8_t, uint8_t>;

// The keys waiting in the type-ahead buffer, oldest first.
std::vector<BufferedKey> buffered_keys();

// Whether the program, at its end, left bookmark's start command for the next program: it
// moved the tail pointer itself after the last keystroke, and the buffer holds exactly "START"
// and Enter. For the window host's hand-off to the terminal at exit.
bool start_command_left();
constexpr char kStartCommand[] = "START\r";

}  // namespace pc
