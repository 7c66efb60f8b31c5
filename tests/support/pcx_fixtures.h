// Small PCX pictures of every layout and the bad shapes that image-decoder security reports are
// made of, each as a mutation of a valid picture with the outcome the reader must give. Used by
// the fixture table test and written out as the fuzzer's seed corpus by `korvane_pcx_corpus`.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/pcx_decode.h"
#include "platform/pcx_encode.h"

namespace pcx_fixtures {

struct Fixture {
    std::string name;
    std::vector<uint8_t> bytes;
    pc::PcxStatus status;  // what decoding must answer
    int lines;             // complete lines it must keep
};

// A picture whose lines hold runs, single bytes and bytes of C0h and up alike.
inline pc::PcxImage sample(int width, int height, int bits_per_pixel, int planes) {
    pc::PcxImage im;
    im.width = width;
    im.height = height;
    im.bits_per_pixel = bits_per_pixel;
    im.planes = planes;
    uint32_t colours = bits_per_pixel == 8 && planes == 1 ? 256u : 1u << (bits_per_pixel * planes);
    for (uint32_t i = 0; i < 256; ++i) im.palette.push_back((i * 0x9E3779B1u) >> 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t v = x < width / 3 ? static_cast<uint32_t>(y) : x * 7u + y * 13u + x * y;
            if (bits_per_pixel == 8 && planes == 3) {
                im.pixels.push_back((v * 0x2F1B3Du) & 0xFFFFFF);
            } else {
                im.pixels.push_back(v % colours);
            }
        }
    }
    return im;
}

inline void set_word(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline std::vector<uint8_t> mutate(std::vector<uint8_t> b,
                                   const std::function<void(std::vector<uint8_t>&)>& change) {
    change(b);
    return b;
}

inline std::vector<Fixture> fixtures() {
    using S = pc::PcxStatus;
    // The native picture: 2 bits x 1 plane, 16 x 8, four data bytes a line.
    const std::vector<uint8_t> base = pc::pcx_encode(sample(16, 8, 2, 1));
    const std::vector<uint8_t> pal8 = pc::pcx_encode(sample(12, 6, 8, 1));
    const size_t pal8_data = pal8.size() - pc::kPcxHeaderSize - pc::kPcxTrailerSize;
    std::vector<uint8_t> header_only(base.begin(), base.begin() + pc::kPcxHeaderSize);

    std::vector<Fixture> f;
    // Valid pictures of every layout.
    const int layouts[][2] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {4, 1}, {8, 1}, {8, 3}};
    for (auto [bpp, planes] : layouts)
        f.push_back({"valid_" + std::to_string(bpp) + "bit_" + std::to_string(planes) + "plane",
                     pc::pcx_encode(sample(21, 7, bpp, planes)), S::ok, 7});
    f.push_back({"valid_screen", pc::pcx_encode(sample(320, 200, 2, 1)), S::ok, 200});
    f.push_back({"larger_than_screen", pc::pcx_encode(sample(400, 230, 4, 1)), S::ok, 200});

    // Truncation in the header, the data and the palette.
    for (size_t n : {size_t{0}, size_t{1}, size_t{64}, size_t{127}})
        f.push_back({"header_cut_" + std::to_string(n),
                     {base.begin(), base.begin() + n},
                     S::short_header,
                     0});
    f.push_back({"header_only", header_only, S::truncated, 0});
    // Our writer codes each line on its own, so the first three lines end where a three-line
    // picture of the same sample ends.
    const size_t three_lines = pc::pcx_encode(sample(16, 3, 2, 1)).size();
    f.push_back({"data_cut_mid", {base.begin(), base.begin() + three_lines + 1}, S::truncated, 3});
    f.push_back({"data_cut_last_byte", {base.begin(), base.end() - 1}, S::truncated, 7});
    f.push_back({"palette_missing", {pal8.begin(), pal8.end() - pc::kPcxTrailerSize}, S::ok, 6});
    f.push_back({"palette_short", {pal8.begin(), pal8.end() - 300}, S::ok, 6});
    f.push_back(
        {"palette_mark_wrong", mutate(pal8, [&](auto& b) { b[b.size() - 769] = 0x0D; }), S::ok, 6});
    f.push_back({"palette_without_data",
                 mutate(pal8,
                        [&](auto& b) {
                            b.erase(b.begin() + pc::kPcxHeaderSize,
                                    b.begin() + pc::kPcxHeaderSize + static_cast<long>(pal8_data));
                        }),
                 S::truncated, 0});

    // Header fields outside the format.
    f.push_back({"not_pcx", mutate(base, [](auto& b) { b[0] = 0x0B; }), S::not_pcx, 0});
    for (int v : {1, 6, 255})
        f.push_back({"version_" + std::to_string(v),
                     mutate(base, [v](auto& b) { b[1] = static_cast<uint8_t>(v); }), S::bad_version,
                     0});
    for (int e : {0, 2})
        f.push_back({"encoding_" + std::to_string(e),
                     mutate(base, [e](auto& b) { b[2] = static_cast<uint8_t>(e); }),
                     S::bad_encoding, 0});
    const int bad_layouts[][2] = {{0, 1}, {3, 1},  {2, 0},  {2, 2}, {4, 4},   {8, 2},
                                  {8, 4}, {16, 1}, {24, 1}, {1, 5}, {1, 255}, {8, 255}};
    for (auto [bpp, planes] : bad_layouts)
        f.push_back({"layout_" + std::to_string(bpp) + "bit_" + std::to_string(planes) + "plane",
                     mutate(base,
                            // by value, not as bindings: clang 14 cannot capture those
                            [bpp = bpp, planes = planes](auto& b) {
                                b[3] = static_cast<uint8_t>(bpp);
                                b[65] = static_cast<uint8_t>(planes);
                            }),
                     S::bad_layout, 0});

    // The window: out of order, huge, at the far corner.
    f.push_back({"xmax_below_xmin",
                 mutate(base,
                        [](auto& b) {
                            set_word(b, 4, 10);
                            set_word(b, 8, 5);
                        }),
                 S::bad_window, 0});
    f.push_back({"ymax_below_ymin",
                 mutate(base,
                        [](auto& b) {
                            set_word(b, 6, 1);
                            set_word(b, 10, 0);
                        }),
                 S::bad_window, 0});
    f.push_back(
        {"width_huge", mutate(base, [](auto& b) { set_word(b, 8, 0xFFFF); }), S::bad_line_size, 0});
    f.push_back({"width_huge_line_huge",
                 mutate(base,
                        [](auto& b) {
                            set_word(b, 8, 0xFFFF);
                            set_word(b, 66, 0x4000);
                        }),
                 S::truncated, 0});
    f.push_back(
        {"height_huge", mutate(base, [](auto& b) { set_word(b, 10, 0xFFFF); }), S::truncated, 8});
    f.push_back({"window_far_corner",
                 mutate(base,
                        [](auto& b) {
                            for (size_t at : {4, 6, 8, 10}) set_word(b, at, 0xFFFF);
                        }),
                 S::ok, 1});
    f.push_back({"window_from_middle", mutate(base, [](auto& b) { set_word(b, 4, 8); }), S::ok, 8});

    // Bytes per line: zero, too small, odd, negative as a signed word, planes trusted from it.
    f.push_back(
        {"line_zero", mutate(base, [](auto& b) { set_word(b, 66, 0); }), S::bad_line_size, 0});
    f.push_back(
        {"line_too_small", mutate(base, [](auto& b) { set_word(b, 66, 3); }), S::bad_line_size, 0});
    f.push_back(
        {"line_odd", mutate(base, [](auto& b) { set_word(b, 66, 5); }), S::truncated, 32 / 5});
    f.push_back(
        {"line_negative", mutate(base, [](auto& b) { set_word(b, 66, 0xFFFE); }), S::truncated, 0});
    f.push_back({"line_max_planes_4",
                 mutate(base,
                        [](auto& b) {
                            b[3] = 1;
                            b[65] = 4;
                            set_word(b, 66, 0xFFFF);
                        }),
                 S::truncated, 0});

    // Runs: across a line end, across the picture end, a count of zero, a code with no value.
    auto with_data = [&](std::vector<uint8_t> data) {
        std::vector<uint8_t> b = header_only;
        b.insert(b.end(), data.begin(), data.end());
        return b;
    };
    f.push_back({"run_across_lines", with_data({0xC6, 0x1B, 0xC2, 0xE4, 0xD8, 0x00}), S::ok, 8});
    f.push_back({"run_past_picture_end", with_data({0xFF, 0x55, 0xFF, 0xAA}), S::ok, 8});
    f.push_back(
        {"run_count_zero_only", with_data(std::vector<uint8_t>(4000, 0xC0)), S::truncated, 0});
    f.push_back({"run_code_without_value", with_data({0xDC, 0x00, 0xC5}), S::truncated, 7});
    f.push_back(
        {"run_count_zero_between", with_data({0xC0, 0x77, 0xE0, 0x12, 0xC0, 0x77}), S::ok, 8});
    return f;
}

}  // namespace pcx_fixtures
