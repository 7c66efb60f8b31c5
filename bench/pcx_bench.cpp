// Showing a picture (the title, the victory, or a player's own): decoding a whole 320x200 PCX
// file held in memory and putting it into video memory, in the game's own layout (2 bits, one
// plane) and in the slowest one a player may bring (24-bit colour, nearest of four colours).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/pcx_decode.h"
#include "platform/pcx_encode.h"

namespace {

// Bands and runs like a drawn picture, with a speckled part that defeats run-length coding.
pc::PcxImage picture(int bits_per_pixel, int planes) {
    pc::PcxImage image;
    image.width = 320;
    image.height = 200;
    image.bits_per_pixel = bits_per_pixel;
    image.planes = planes;
    const uint32_t rgb[4] = {0x000000, 0x55FFFF, 0xFF5555, 0xFFFFFF};
    image.palette.assign(rgb, rgb + 4);
    uint32_t noise = 1;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            noise = noise * 1103515245 + 12345;
            int index = y < 120 ? (x / 40 + y / 25) & 3 : (noise >> 16) & 3;
            image.pixels.push_back(planes == 3 ? rgb[index] : static_cast<uint32_t>(index));
        }
    }
    return image;
}

void show(benchmark::State& state, const std::vector<uint8_t>& file) {
    pc::reset_machine();
    int16_t driver = pc::CGA, mode = pc::CGAC1;
    pc::initgraph(&driver, &mode, "");
    pc::PcxPicture decoded;
    for (auto _ : state) {
        if (pc::pcx_decode_file_bytes(file, decoded) != pc::PcxStatus::ok) {
            state.SkipWithError("the picture does not decode");
            break;
        }
        pc::pcx_draw(decoded, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

void BM_pcx_show_2bit(benchmark::State& state) {
    show(state, pc::pcx_encode(picture(2, 1)));
}
BENCHMARK(BM_pcx_show_2bit)->Unit(benchmark::kMicrosecond);

void BM_pcx_show_24bit(benchmark::State& state) {
    show(state, pc::pcx_encode(picture(8, 3)));
}
BENCHMARK(BM_pcx_show_24bit)->Unit(benchmark::kMicrosecond);

}  // namespace
