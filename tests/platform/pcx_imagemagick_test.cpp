// Another program's PCX files: what ImageMagick writes in its PCX formats we read to the pixels
// ImageMagick itself reads back, and what our writer makes ImageMagick reads to our colours.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pcx_decode.h"
#include "platform/pcx_encode.h"
#include "support/pcx_fixtures.h"

namespace fs = std::filesystem;

namespace {

bool have_convert() {
    return std::system("command -v convert >/dev/null 2>&1") == 0;
}

std::vector<uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Rgb {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// A binary PPM: "P6", width, height, maximum 255, one whitespace, then RGB triples.
Rgb read_ppm(const fs::path& path) {
    std::vector<uint8_t> b = read_file(path);
    std::string tokens[4];
    size_t at = 0;
    for (auto& t : tokens) {
        while (at < b.size() && std::isspace(b[at])) ++at;
        while (at < b.size() && !std::isspace(b[at])) t += static_cast<char>(b[at++]);
    }
    ++at;
    if (tokens[0] != "P6" || tokens[3] != "255") return {};
    Rgb out;
    out.width = std::stoi(tokens[1]);
    out.height = std::stoi(tokens[2]);
    for (size_t i = at; i + 3 <= b.size(); i += 3)
        out.pixels.push_back((uint32_t{b[i]} << 16) | (b[i + 1] << 8) | b[i + 2]);
    return out;
}

// What ImageMagick reads from a file, as 8-bit RGB.
Rgb imagemagick_reads(const fs::path& file, const fs::path& dir) {
    fs::path ppm = dir / "reference.ppm";
    std::string cmd = "convert '" + file.string() + "' -depth 8 'ppm:" + ppm.string() + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    return read_ppm(ppm);
}

class ImageMagick : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!have_convert() && std::getenv("KORVANE_TOOLS_MAY_BE_MISSING"))
            GTEST_SKIP() << "ImageMagick's convert is not installed";
        if (!have_convert())
            FAIL()
                << "ImageMagick's convert is not installed (scripts/install-deps test installs it)";
        char tmpl[] = "/tmp/korvane_pcx_im_XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    fs::path dir_;
};

// A picture with flat areas, gradients and edges: runs of every length and many colours.
std::string ppm_source(int w, int h, int levels) {
    std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool flat = x < w / 4;
            int r = flat ? 200 : (x * 255 / w) / (256 / levels) * (256 / levels);
            int g = flat ? 30 : (y * 255 / h) / (256 / levels) * (256 / levels);
            int b = ((x ^ y) & 8) ? 255 : 0;
            s += static_cast<char>(r), s += static_cast<char>(g), s += static_cast<char>(b);
        }
    return s;
}

std::string pbm_source(int w, int h) {
    std::string s = "P4\n" + std::to_string(w) + " " + std::to_string(h) + "\n";
    int row = (w + 7) / 8;
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < row; ++i) s += static_cast<char>((y * 37 + i * 11) % 7 ? 0xC3 ^ y : 0);
    return s;
}

struct TheirFormat {
    const char* name;
    bool bilevel;      // a two-colour source, passed through GIF so it stays two-colour
    const char* args;  // convert's options for the PCX it writes
    int bits_per_pixel, planes;
};

TEST_F(ImageMagick, OurReaderSeesTheirPixels) {
    const TheirFormat formats[] = {
        {"truecolour", false, "-type TrueColor", 8, 3},
        {"palette", false, "-type Palette -colors 60", 8, 1},
        {"bilevel", true, "", 1, 1},
    };
    for (const auto& f : formats) {
        fs::path src = dir_ / (f.bilevel ? "source.pbm" : "source.ppm");
        write_file(src, f.bilevel ? pbm_source(53, 21) : ppm_source(53, 21, 16));
        fs::path pcx = dir_ / (std::string(f.name) + ".pcx");
        std::string cmd =
            f.bilevel
                ? "convert '" + src.string() + "' gif:- | convert gif:- 'pcx:" + pcx.string() + "'"
                : "convert '" + src.string() + "' " + f.args + " 'pcx:" + pcx.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::vector<uint8_t> bytes = read_file(pcx);
        ASSERT_GT(bytes.size(), 128u);
        ASSERT_EQ(bytes[3], f.bits_per_pixel) << f.name;
        ASSERT_EQ(bytes[65], f.planes) << f.name;

        Rgb want = imagemagick_reads(pcx, dir_);
        ASSERT_EQ(want.width, 53) << f.name;
        pc::PcxPicture got;
        ASSERT_EQ(pc::pcx_decode_file_bytes(bytes, got), pc::PcxStatus::ok) << f.name;
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        if (f.bilevel) {
            // Their two-colour files carry black, white in the header but set the bit for black;
            // we follow the header, so we see the negative of what they report.
            for (uint32_t& v : want.pixels) v ^= 0xFFFFFF;
        }
        EXPECT_EQ(got.pixels, want.pixels) << f.name;
    }
}

TEST_F(ImageMagick, TheyReadOurColoursInEveryLayout) {
    const int layouts[][2] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {4, 1}, {8, 1}, {8, 3}};
    for (auto [bpp, planes] : layouts) {
        pc::PcxImage im = pcx_fixtures::sample(45, 13, bpp, planes);
        // They take two-colour pictures as 0 white, 1 black whatever the header says.
        if (bpp == 1 && planes == 1) im.palette[0] = 0xFFFFFF, im.palette[1] = 0x000000;
        fs::path pcx = dir_ / "ours.pcx";
        std::vector<uint8_t> bytes = pc::pcx_encode(im);
        std::ofstream(pcx, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        Rgb seen = imagemagick_reads(pcx, dir_);
        ASSERT_EQ(seen.width, 45) << bpp << "x" << planes;
        ASSERT_EQ(seen.pixels.size(), im.pixels.size());
        for (size_t i = 0; i < im.pixels.size(); ++i) {
            uint32_t v = im.pixels[i];
            uint32_t want = bpp == 8 && planes == 3 ? v : im.palette[v];
            ASSERT_EQ(seen.pixels[i], want) << bpp << "x" << planes << " pixel " << i;
        }
    }
}

}  // namespace
