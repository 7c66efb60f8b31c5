// Every known bad shape of a PCX file gets its outcome, both from the decoder working in memory
// and from the toolkit reading the file, and never more than the screen's worth of pixels.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/machine.h"
#include "platform/pcx_decode.h"
#include "platform/picture.h"
#include "support/pcx_fixtures.h"

namespace {

using pcx_fixtures::Fixture;

class PcxFixture : public ::testing::TestWithParam<Fixture> {};

// Returns the path of a new file, which the caller must remove. The checks are EXPECT because
// ASSERT can't be used in a function that returns a value.
std::string write_temp(const std::vector<uint8_t>& bytes) {
    char path[] = "/tmp/korvane_pcx_fixture_XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    return path;
}

TEST_P(PcxFixture, DecodesToItsOutcome) {
    const Fixture& f = GetParam();
    pc::PcxPicture picture;
    EXPECT_EQ(pc::pcx_decode_file_bytes(f.bytes, picture), f.status);
    // Checked for failing files too: the height must match the number of lines the fixture expects
    // to be kept.
    EXPECT_EQ(picture.height, f.lines);
    EXPECT_LE(picture.width, pc::kScreenW);
    EXPECT_LE(picture.height, pc::kScreenH);
    EXPECT_EQ(picture.pixels.size(), static_cast<size_t>(picture.width) * picture.height);
    if (picture.native) {
        // Native pixels are two-bit screen indices, not RGB colours, so 3 is the highest.
        for (uint32_t v : picture.pixels) ASSERT_LT(v, 4u);
    }
}

// The same bytes take two routes to the screen, and the video memory must end up identical. Both
// runs set the same mode, since drawing matches RGB colours to the current palette.
TEST_P(PcxFixture, FileShowsWhatMemoryDecodes) {
    const Fixture& f = GetParam();
    pc::PcxPicture picture;
    pc::pcx_decode_file_bytes(f.bytes, picture);

    pc::reset_machine();
    pc::enter_graphics_mode(0x2E, 0x00);
    pc::pcx_draw(picture, 0, 0);
    // A copy, as the second reset and drawing reuse this memory.
    std::vector<uint8_t> expected(pc::machine().vram, pc::machine().vram + pc::kVramSize);

    pc::reset_machine();
    pc::enter_graphics_mode(0x2E, 0x00);
    std::string path = write_temp(f.bytes);
    // The status comes back as a number, also when the file is bad. EXPECT lets the test go on to
    // remove the file after a mismatch.
    EXPECT_EQ(pc::pcx_display_file(path.c_str(), 0, 0, 0), static_cast<int16_t>(f.status));
    std::remove(path.c_str());
    std::vector<uint8_t> shown(pc::machine().vram, pc::machine().vram + pc::kVramSize);
    EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(Mutations, PcxFixture, ::testing::ValuesIn(pcx_fixtures::fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                             // Googletest needs these names to be unique and made only of letters,
                             // digits and underscores.
                             return info.param.name;
                         });

}  // namespace
