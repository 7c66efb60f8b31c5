// The graphics library calls the frame loop makes most: pixel reads of the contact and tracing
// tests, cave columns, dashed lines of the progress bar, and sprites drawn with AND then XOR.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/graphics.h"
#include "platform/machine.h"

namespace {

// Resets the machine first, so no benchmark draws over what an earlier one left. Fill and line
// styles are set after this call, since initgraph returns them to their defaults.
void open_mode2() {
    pc::reset_machine();
    int16_t driver = pc::CGA, mode = pc::CGAC2;
    pc::initgraph(&driver, &mode, "");
}

void BM_getpixel(benchmark::State& state) {
    open_mode2();
    pc::setfillstyle(pc::SOLID_FILL, 1);
    pc::bar(80, 20, 255, 60);
    int x = 80, y = 20;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pc::getpixel(x, y));
        // Walks 176 columns by 153 rows, then starts over. The bar covers rows 20 to 60, so 41
        // rows read colour 1 and the other 112 read background.
        if (++x > 255) {
            x = 80;
            if (++y > 172) y = 20;
        }
    }
}
BENCHMARK(BM_getpixel);

void BM_bar_cave_column(benchmark::State& state) {
    open_mode2();
    pc::setfillstyle(pc::SOLID_FILL, 1);
    for (auto _ : state) {
        // Both ends count: 5 pixels by 100 rows. At four pixels a byte, x = 251 is the last pixel
        // of its byte and 252 to 255 fill the next, so each row has a partial and a whole byte.
        pc::bar(251, 40, 255, 139);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_bar_cave_column);

void BM_line_dashed_horizontal_80(benchmark::State& state) {
    open_mode2();
    pc::setlinestyle(pc::DASHED_LINE, 0, 1);
    for (auto _ : state) {
        pc::line(100, 100, 179, 100);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_line_dashed_horizontal_80);

void BM_line_dashed_vertical_13(benchmark::State& state) {
    open_mode2();
    pc::setlinestyle(pc::DASHED_LINE, 0, 1);
    for (auto _ : state) {
        // 13 pixels, each on a row of its own, so no two share a byte as neighbours in the
        // horizontal line do.
        pc::line(122, 182, 122, 194);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_line_dashed_vertical_13);

void BM_putimage_24x24_and_xor(benchmark::State& state) {
    open_mode2();
    std::vector<uint8_t> mask(pc::imagesize(0, 0, 23, 23)), picture(mask.size());
    // Called for the size header that putimage reads; the pixels are overwritten below, from byte
    // 4 on.
    pc::getimage(0, 0, 23, 23, mask.data());
    pc::getimage(0, 0, 23, 23, picture.data());
    for (size_t i = 4; i < mask.size(); ++i) {
        mask[i] = 0x0F;
        picture[i] = 0x90;
    }
    for (auto _ : state) {
        // x = 101 is one pixel past a byte boundary, so each 6-byte row straddles 7 bytes. AND
        // with 0x0F clears the left two pixels of every four and XOR with 0x90 sets them to 2 and
        // 1, so every pass leaves the same screen.
        pc::putimage(101, 61, mask.data(), pc::AND_PUT);
        pc::putimage(101, 61, picture.data(), pc::XOR_PUT);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_putimage_24x24_and_xor);

}  // namespace
