// What the emulated PC spends on its work: the machines the game can be paced by, and the cost
// of every operation in cycles of the IBM PC's 8088 at 4.77 MHz plus the video memory accesses
// that wait for the CGA. The one place to retune the pace; timing.h turns it into time.
//
// Basis: 8088 instruction timings (a memory access is 4 cycles, rep movsb 17 a byte, stosb 11,
// mul r16 118-133, div 144-162), the graphics driver's far call and dispatch, and the IBM CGA's
// wait states (3 to 8 extra cycles a CPU access, 5.8 on average, on the card's own clock).
#pragma once
#include <cstdint>

#include "platform/pc_types.h"

namespace pc {

// Cycles of the 8088 (the card's waits not included) and accesses to video memory.
struct Cost {
    int32_t cycles;
    int32_t video;
};

namespace timing {

// The CGA's wait for one CPU access: 5.8 cycles of 4.77 MHz on average, the same wall time on
// any CPU because the card runs on its own clock.
inline constexpr int64_t kCgaWaitPs = 1'215'238;

struct MachineFigures {
    int64_t cpu_hz;
    int32_t work_per_8088_cycle_x100;  // the CPU's cycles for what takes the 8088 100 cycles
    int32_t refresh_per_mille;         // bus time DRAM refresh takes away
};

// IBM PC 5150/5160: DMA refresh takes 5.6 to 8.3 % of the bus.
inline constexpr MachineFigures kPc{4'772'727, 100, 70};
// A turbo XT clone, 8088-2 at 10 MHz: the same DMA refresh in shorter bus cycles.
inline constexpr MachineFigures kTurbo{10'000'000, 100, 35};
// IBM AT, 80286 at 8 MHz: about 2.5 times fewer cycles for the same instructions.
inline constexpr MachineFigures kAt{8'000'000, 40, 50};

// The game's own code of one frame of play between its platform calls: the frame loop's 22
// steps and their tests, about 400 compiled statements of 15 cycles.
inline constexpr Cost kFrameCode{6000, 0};

// scroll_window, the band moved by the game's own string moves.
inline constexpr Cost kScrollCall{300, 0};  // prologue, base and length arithmetic
inline constexpr Cost kScrollLine{60, 0};   // per line of each bank: offsets, rep set-up
inline constexpr Cost kScrollByte{17, 2};   // rep movsb: a video read and a video write a byte
inline constexpr Cost kScrollFill{11, 1};   // stosb of the fill byte

// put_sprite, the ship's blit: a plain copy into video memory, never a read.
inline constexpr Cost kSpriteCall{250, 0};  // prologue, y / 2 * 80 + column
inline constexpr Cost kSpriteRow{40, 0};    // bank flip, next offset, rep set-up
inline constexpr Cost kSpriteByte{17, 1};   // movsb into video memory

// The graphics library: every call goes through the driver's far call and dispatch.
inline constexpr int32_t kLibraryCall = 550;  // 400 to 800 cycles
inline constexpr Cost kSetting{400, 0};       // setcolor, setlinestyle, ...: 300 to 500 in all
inline constexpr Cost kGetpixel{kLibraryCall + 350, 1};  // clip, address, shift: about 900
inline constexpr Cost kLine{kLibraryCall + 350, 0};      // clipping, Bresenham set-up: about 900
inline constexpr Cost kLineStep{45, 0};                  // each pixel of the walk
inline constexpr Cost kLinePlot{20, 2};                  // each pixel set: read-modify-write
inline constexpr Cost kBar{kLibraryCall + 250, 0};       // order corners, clip: about 800
inline constexpr Cost kBarRow{85, 0};                    // row address, edge masks
inline constexpr Cost kBarByte{15, 2};                   // masked store: read-modify-write
inline constexpr Cost kImage{kLibraryCall + 300, 0};     // putimage, getimage: header, clip
inline constexpr Cost kImageRow{80, 0};                  // row address and shift set-up
inline constexpr Cost kImageByte{40, 2};                 // shift, raster op, read-modify-write
inline constexpr Cost kText{kLibraryCall + 450, 0};      // outtextxy: about 1,000
inline constexpr Cost kTextChar{600, 0};                 // glyph look-up, cell clip
inline constexpr Cost kTextByte{35, 2};                  // each glyph row's bytes: masked store
inline constexpr Cost kClearByte{9, 1};                  // rep stosw over the screen, a byte
inline constexpr Cost kModeSet{20'000, 0};  // the BIOS mode set and the driver's defaults

// The services, through DOS and the BIOS.
inline constexpr Cost kKbhit{2000, 0};    // int 21h function 0Bh: DOS dispatch, 1,000 to 4,000
inline constexpr Cost kGetKey{400, 0};    // the C library's getch through int 16h
inline constexpr Cost kSound{250, 0};     // 1193181 / hz (div), three port writes
inline constexpr Cost kNosound{60, 0};    // in, and, out on port 61h
inline constexpr Cost kRand{450, 0};      // 32-bit multiply by 22695477 in three mul r16
inline constexpr Cost kPortWrite{30, 0};  // one out dx, ax

// A machine's figures as rates; DRAM refresh stretches all of its time alike.
constexpr Rates rates_of(const MachineFigures& f) {
    const int64_t stretch = 1000 + f.refresh_per_mille;
    return Rates{1'000'000'000'000 * f.work_per_8088_cycle_x100 * stretch / (f.cpu_hz * 100'000),
                 kCgaWaitPs * stretch / 1000};
}

}  // namespace timing

// The machines, the one table of them: the command line, the settings file, recordings, the
// page and the manual all name them from here. The first is the default.
inline constexpr MachineModel kMachineModels[] = {
    {MachineKind::pc, "pc", "IBM PC, 8088 at 4.77 MHz, CGA", timing::rates_of(timing::kPc)},
    {MachineKind::turbo, "turbo", "8088 at 10 MHz, same CGA", timing::rates_of(timing::kTurbo)},
    {MachineKind::at, "at", "80286 at 8 MHz, CGA", timing::rates_of(timing::kAt)},
    {MachineKind::instant, "instant", "no drawing time: the delays alone", Rates{}},
};

constexpr Rates rates_of(MachineKind kind) {
    for (const MachineModel& m : kMachineModels)
        if (m.kind == kind) return m.rates;
    return Rates{};
}

}  // namespace pc
