// What the emulated PC and its hosts both name: the screen's sizes, the adapters detection can
// report, the machines whose pace the game can keep, and the end of the process.
#pragma once
#include <cstdint>

namespace pc {

constexpr int kScreenW = 320;
constexpr int kScreenH = 200;
constexpr int kVramSize = 16384;
constexpr int kBankSize = 8192;
constexpr int kTextCols = 80;
constexpr int kTextRows = 25;

// What adapter detection reports (the graphics library's driver codes).
enum class Adapter : int16_t {
    none = -2,
    cga = 1,
    mcga = 2,
    ega = 3,
    ega64 = 4,
    egamono = 5,
    ibm8514 = 6,
    hercules = 7,
    att400 = 8,
    vga = 9,
    pc3270 = 10,
};

enum class MachineKind : uint8_t { pc, turbo, at, instant };

// A machine's rates: picoseconds a cycle of 8088 work and a video memory access cost, with
// DRAM refresh included. All zero on `instant`.
struct Rates {
    int64_t cycle_ps = 0;
    int64_t video_ps = 0;
};

// One of the machines the game can be paced by; the one table of them is in timing_costs.h.
struct MachineModel {
    MachineKind kind;
    const char* name;  // as the command line, the settings file, recordings and the page spell it
    const char* what;  // what it is, in a few words, for the help and the manual
    Rates rates;
};

// Thrown to end the process with a status; the host's main catches it, writes its dumps and
// returns the status. Nothing calls exit().
struct ProcessExit {
    int status;
};

}  // namespace pc
