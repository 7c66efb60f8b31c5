// put_sprite: the ship is erased and redrawn with it every frame, so it is a plain byte copy
// into the two video banks, row by row, with no library call and no read of video memory.
#include "screen/put_sprite.h"

#include <algorithm>
#include <cstring>

#include "platform/machine.h"
#include "platform/timing.h"

namespace game {

int64_t put_sprite_violations = 0;

namespace {

// A call that leaves the screen: each byte goes where its bank's layout puts it, and a byte
// that would fall outside its bank is dropped, so nothing outside video memory is written.
void put_sprite_outside(int column, int y, int rows, int row_bytes, const uint8_t* src) {
    uint8_t* const banks[2] = {pc::machine().vram, pc::machine().vram + pc::kBankSize};
    int parity = y & 1;
    int offset = (y >> 1) * 80 + column;  // line y's place, also for a negative y
    for (int row = 0; row < rows && offset < pc::kBankSize; ++row) {
        const int from = std::max(0, -offset);
        const int to = std::min(row_bytes, pc::kBankSize - offset);
        for (int i = from; i < to; ++i) banks[parity][offset + i] = src[i];
        src += row_bytes;
        if (parity == 1) offset += 80;
        parity ^= 1;
    }
}

// Rows go alternately to the even-line and the odd-line bank; going down from an odd line moves
// on by a line of 80 bytes. N is the row length when known at compile time, else 0.
template <int N>
void copy_rows(uint8_t* vram, int parity, int offset, int rows, const uint8_t* src,
               int row_bytes = N) {
    for (int row = 0; row < rows; ++row) {
        std::memcpy(vram + parity * pc::kBankSize + offset, src,
                    static_cast<size_t>(N ? N : row_bytes));
        src += N ? N : row_bytes;
        offset += parity * 80;
        parity ^= 1;
    }
}

}  // namespace

void put_sprite(int16_t column, int16_t y, const uint8_t* image) {
    const int rows = (image[2] | (image[3] << 8)) + 1;
    const int row_bytes = ((image[0] | (image[1] << 8)) + 1) / 4;
    const uint8_t* src = image + 4;
    pc::charge(pc::timing::kSpriteCall);
    pc::charge(pc::timing::kSpriteRow, rows);
    pc::charge(pc::timing::kSpriteByte, static_cast<int64_t>(rows) * row_bytes);

    if (column < 0 || y < 0 || column + row_bytes > 80 || y + rows > pc::kScreenH) {
        ++put_sprite_violations;
        put_sprite_outside(column, y, rows, row_bytes, src);
        return;
    }

    uint8_t* const vram = pc::machine().vram;
    const int parity = y % 2;
    const int offset = (y / 2) * 80 + column;
    // The 4- and 16-pixel-wide pictures are all the game blits: give them fixed-size copies.
    if (row_bytes == 4)
        copy_rows<4>(vram, parity, offset, rows, src);
    else if (row_bytes == 1)
        copy_rows<1>(vram, parity, offset, rows, src);
    else
        copy_rows<0>(vram, parity, offset, rows, src, row_bytes);
}

}  // namespace game
