// scroll_window: the playfield band moves 4 pixels left every frame by moving bytes of video
// memory sideways in both banks; the band is never redrawn. Modes 6 and 7 do what the video
// BIOS's window scroll does in the 320-wide graphics mode.
#include "screen/scroll_window.h"

#include <cstring>

#include "platform/machine.h"
#include "platform/timing.h"

namespace game {
namespace {

constexpr int kLinePairsPerRow = 4;  // a character row is 8 lines, 4 in each bank
constexpr int kRowBytes = 320;       // a character row in one bank
constexpr int kLineBytes = 80;

// Modes 1 and 2 within their limits: whole rows of the screen, a window inside the 80 byte
// columns, and a count from 1 to the window's width. Calls outside them move nothing, so no
// byte outside video memory is ever touched.
bool sideways_in_limits(int count, int top, int left, int bottom, int right) {
    return top >= 0 && top <= bottom && bottom <= 24 && left >= 0 && left <= right && right <= 79 &&
           count >= 1 && count <= right - left + 1;
}

// Mode 1 moves each line left by count bytes and fills the right end; mode 2 moves right and
// fills the left end. The overlapping moves are memmoves: the same result as the byte loops
// that go up (mode 1) or down (mode 2) through memory.
void scroll_sideways(bool to_left, int count, int top, int left, int bottom, int right,
                     uint8_t fill) {
    uint8_t* const banks[2] = {pc::machine().vram, pc::machine().vram + pc::kBankSize};
    const int pairs = (bottom - top + 1) * kLinePairsPerRow;
    const size_t length = static_cast<size_t>(right - left - count + 1);
    const size_t fills = static_cast<size_t>(count);
    int base = top * kRowBytes;
    const int64_t lines = 2 * pairs;  // each pair is a line in either bank
    pc::charge(pc::timing::kScrollLine, lines);
    pc::charge(pc::timing::kScrollByte, lines * static_cast<int64_t>(length));
    pc::charge(pc::timing::kScrollFill, lines * count);
    for (int pair = 0; pair < pairs; ++pair, base += kLineBytes) {
        for (uint8_t* bank : banks) {
            uint8_t* line = bank + base;
            uint8_t* const gap = to_left ? line + right - count + 1 : line + left;
            if (to_left)
                std::memmove(line + left, line + left + count, length);
            else
                std::memmove(line + left + count, line + left, length);
            if (fills == 1)
                *gap = fill;  // the game's call: one byte at the end of each line
            else
                std::memset(gap, fill, fills);
        }
    }
}

// One character row's 4 line pairs of byte columns first..last, in both banks.
void copy_char_row(int to_row, int from_row, int first, int last) {
    uint8_t* const vram = pc::machine().vram;
    const size_t width = static_cast<size_t>(last - first + 1);
    for (int bank = 0; bank < 2; ++bank) {
        for (int line = 0; line < kLinePairsPerRow; ++line) {
            const int lane = bank * pc::kBankSize + line * kLineBytes + first;
            std::memcpy(vram + lane + to_row * kRowBytes, vram + lane + from_row * kRowBytes,
                        width);
        }
    }
}

void blank_char_row(int row, int first, int last) {
    uint8_t* const vram = pc::machine().vram;
    const size_t width = static_cast<size_t>(last - first + 1);
    for (int bank = 0; bank < 2; ++bank)
        for (int line = 0; line < kLinePairsPerRow; ++line)
            std::memset(vram + bank * pc::kBankSize + row * kRowBytes + line * kLineBytes + first,
                        0, width);
}

// The BIOS window scroll by count character rows (0, or at least the window's height, blanks
// it). Its columns are character columns of 8 pixels, 2 bytes each, 0..39. The vacated rows
// become 0.
void scroll_vertical(bool up, int count, int top, int left, int bottom, int right) {
    if (top < 0 || top > bottom || bottom > 24 || left < 0 || left > right || right > 39 ||
        count < 0)
        return;
    const int first = left * 2;
    const int last = right * 2 + 1;
    const int height = bottom - top + 1;
    if (count == 0 || count > height) count = height;
    if (up) {
        for (int row = top; row + count <= bottom; ++row)
            copy_char_row(row, row + count, first, last);
        for (int row = bottom - count + 1; row <= bottom; ++row) blank_char_row(row, first, last);
    } else {
        for (int row = bottom; row - count >= top; --row)
            copy_char_row(row, row - count, first, last);
        for (int row = top; row < top + count; ++row) blank_char_row(row, first, last);
    }
}

}  // namespace

void scroll_window(int16_t mode, int16_t count, int16_t top, int16_t left, int16_t bottom,
                   int16_t right, int16_t fill) {
    pc::charge(pc::timing::kScrollCall);
    switch (mode) {
        case 1:
        case 2:
            if (sideways_in_limits(count, top, left, bottom, right))
                scroll_sideways(mode == 1, count, top, left, bottom, right,
                                static_cast<uint8_t>(fill & 0xFF));
            break;
        case 6:
        case 7:
            scroll_vertical(mode == 6, count, top, left, bottom, right);
            break;
        default:
            break;
    }
}

}  // namespace game
