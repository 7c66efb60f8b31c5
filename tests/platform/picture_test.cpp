// The picture toolkit as the game uses it: display types, the screen mode it needs, where it
// finds the files, what it refuses without blocking, and how a picture lands on the screen.
#include "platform/picture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/pcx_decode.h"
#include "platform/pcx_encode.h"
#include "support/pcx_fixtures.h"
#include "support/run_exe.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// What pcx_display_file answers when the picture was drawn. Where a test expects a particular
// failure, it compares the answer with a PcxStatus value cast to int16_t.
constexpr int16_t kShown = 0;

// The screen as the game has it for the title: graphics, cyan-red-grey palette.
void title_screen() {
    // The reset has to come first: it leaves video memory at zero, so a pixel left by an earlier
    // case cannot pass for one the picture drew.
    pc::reset_machine();
    pc::enter_graphics_mode(0x2E, 0x00);
}

// Returns a copy of video memory, so a result taken before a later draw stays as it was and can be
// compared with the new screen.
std::vector<uint8_t> screen() {
    return {pc::machine().vram, pc::machine().vram + pc::kVramSize};
}

// A native picture whose every pixel is known: index (x + 2y) mod 4 shows on the screen.
pc::PcxImage stripes(int w, int h) {
    // Two bits a pixel in one plane is the screen's own layout. The four header colours are
    // deliberately none of the screen's, so the indices come back unchanged only if they are
    // copied and not matched by colour.
    pc::PcxImage im{w, h, 2, 1, {}, {0x123456, 0x654321, 0xFEDCBA, 0xABCDEF}};
    // Pixels go in line by line from the top. With w = 4 the first line is 0 1 2 3 and the second
    // 2 3 0 1, so a line drawn one row off shows up as wrong indices.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) im.pixels.push_back((x + 2 * y) % 4);
    return im;
}

TEST(PictureToolkit, DisplayTypesZeroToNineAnswerZero) {
    for (int t = 0; t <= 9; ++t) EXPECT_EQ(pc::pcx_set_display(static_cast<int16_t>(t)), 0) << t;
    // The neighbours of the valid range and both ends of the 16-bit range must be refused with a
    // negative answer.
    for (int t : {-1, 10, 32767, -32768})
        EXPECT_LT(pc::pcx_set_display(static_cast<int16_t>(t)), 0);
}

// Both conditions count: the graphics flag must be set and the BIOS mode byte must be 4 or 5. Mode
// 6 with the flag set is still refused.
TEST(PictureToolkit, DrawsOnlyInTheFourColourGraphicsMode) {
    test::TempDir dir;
    test::write_file("korvane.ttl", pc::pcx_encode(stripes(320, 200)));
    struct Case {
        bool graphics;
        uint8_t bios_mode;
        bool shown;
    };
    for (Case c :
         {Case{false, 3, false}, Case{true, 6, false}, Case{true, 4, true}, Case{true, 5, true}}) {
        // Run again for each case because it clears the screen and sets a valid mode, which the
        // next two lines then override.
        title_screen();
        pc::machine().graphics = c.graphics;
        pc::machine().bios[pc::kBiosVideoMode] = c.bios_mode;
        int16_t r = pc::pcx_display_file("korvane.ttl", 0, 0, 0);
        EXPECT_EQ(r == kShown, c.shown) << int{c.bios_mode};
        // The picture has index 1 at (1, 0) and a cleared screen has 0, so this pixel tells
        // whether anything was drawn, apart from what the call answered.
        EXPECT_EQ(pc::read_pixel(1, 0), c.shown ? 1 : 0) << int{c.bios_mode};
    }
}

TEST(PictureToolkit, NativePictureGoesToVideoMemoryAsItIs) {
    // Our own screen, written and shown again, is the same screen whatever the header's colours.
    title_screen();
    // initgraph opens the drawing library that line, bar and outtextxy below belong to. It selects
    // a mode of its own, so the title's mode is entered again after it.
    int16_t driver = pc::CGA, mode = pc::CGAC1;
    pc::initgraph(&driver, &mode, "");
    pc::enter_graphics_mode(0x2E, 0x00);
    pc::setcolor(2);
    pc::line(0, 0, 319, 199);
    pc::setcolor(3);
    pc::outtextxy(100, 96, "KORVANE");
    pc::setfillstyle(pc::SOLID_FILL, 1);
    pc::bar(10, 150, 60, 190);
    const std::vector<uint8_t> before = screen();
    pc::PcxImage im = pc::pcx_screen_image();
    // With four equal header colours, matching by colour would send the whole picture to one
    // index. The screen can only come back the same if the indices themselves are copied.
    im.palette = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};

    test::TempDir dir;
    test::write_file("screen.pcx", pc::pcx_encode(im));
    pc::enter_graphics_mode(0x2A, 0x00);  // another palette in force
    ASSERT_EQ(pc::pcx_display_file("screen.pcx", 0, 0, 0), kShown);
    EXPECT_EQ(screen(), before);
}

TEST(PictureToolkit, ColoursGoToTheNearestOfThePaletteInForce) {
    // Brown is index 3 in the green-red-brown palette but nearest to red in the cyan-red-grey.
    pc::PcxImage im{4, 1, 8, 3, {0x000000, 0xAA5500, 0xF0F0F0, 0x00C0C0}, {}};
    test::TempDir dir;
    test::write_file("true.pcx", pc::pcx_encode(im));
    struct Case {
        uint8_t mode_control;
        std::vector<uint8_t> indices;
    };
    // Three planes of 8 bits carry RGB values, so each must be matched. 0xAA5500 differs from red
    // 0xAA0000 only by 0x55 in green, which gives index 2 under 0x2E; under 0x2A brown is there
    // exactly, as index 3. 0xF0F0F0 goes to light grey in the first palette and to brown in the
    // second, index 3 both times.
    for (const Case& c : {Case{0x2E, {0, 2, 3, 1}}, Case{0x2A, {0, 3, 3, 1}}}) {
        pc::reset_machine();
        pc::enter_graphics_mode(c.mode_control, 0x00);
        ASSERT_EQ(pc::pcx_display_file("true.pcx", 0, 0, 0), kShown);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pc::read_pixel(x, 0), c.indices[x]) << x;
    }
}

TEST(PictureToolkit, SmallPictureAtTopLeftLargerOneCut) {
    test::TempDir dir;
    test::write_file("small.pcx", pc::pcx_encode(stripes(10, 6)));
    // Larger than the screen both ways. Neither 401 nor 10 is a multiple of four, so at 2 bits a
    // pixel a line ends inside a byte, and the leftover bits must not be drawn as pixels.
    test::write_file("large.pcx", pc::pcx_encode(stripes(401, 250)));
    struct Case {
        const char* name;
        int16_t x, y;
        int w, h;  // the picture's size
    };
    // The third case leaves only a 5 by 3 corner on the screen. The fourth, cut to 320x200 and
    // moved by -3 and -5, leaves the last 3 columns and the last 5 rows uncovered.
    for (Case c : {Case{"small.pcx", 0, 0, 10, 6}, Case{"large.pcx", 0, 0, 401, 250},
                   Case{"small.pcx", 315, 197, 10, 6}, Case{"large.pcx", -3, -5, 401, 250}}) {
        title_screen();
        // Filled after title_screen, whose reset would wipe it. Pixels outside the picture must
        // keep this value, so a draw that clears the rest of the screen fails.
        std::memset(pc::machine().vram, 0xFF, pc::kVramSize);  // every pixel 3 beforehand
        EXPECT_EQ(pc::pcx_display_file(c.name, c.x, c.y, 0), kShown);
        for (int y = 0; y < pc::kScreenH; ++y)
            for (int x = 0; x < pc::kScreenW; ++x) {
                // The screen position in the picture's own coordinates; negative means left of it
                // or above it.
                int px = x - c.x, py = y - c.y;
                // The picture is first cut to its top-left 320x200, then placed.
                bool inside =
                    px >= 0 && px < std::min(c.w, 320) && py >= 0 && py < std::min(c.h, 200);
                // For the large picture at (-3, -5), screen pixel (0, 0) is px 3, py 5, so (3 +
                // 10) % 4 = 1. Screen x = 317 gives px 320, past the cut, so 3 stays there.
                int want = inside ? (px + 2 * py) % 4 : 3;
                ASSERT_EQ(pc::read_pixel(x, y), want) << c.name << " " << x << "," << y;
            }
    }
}

TEST(PictureToolkit, CutShortFileShowsItsCompleteLines) {
    test::TempDir dir;
    std::vector<uint8_t> file = pc::pcx_encode(stripes(320, 200));
    // A line is 80 equal bytes and a PCX run counts at most 63, so it takes at least two runs of
    // two bytes. The file is then at least 128 + 800 bytes, and half of it still holds the header
    // and the first lines.
    file.resize(file.size() / 2);
    test::write_file("half.pcx", file);
    title_screen();
    // The answer is truncated although lines were drawn, so this status does not mean an untouched
    // screen.
    EXPECT_EQ(pc::pcx_display_file("half.pcx", 0, 0, 0),
              static_cast<int16_t>(pc::PcxStatus::truncated));
    EXPECT_EQ(pc::read_pixel(3, 0), 3);    // first line shown
    // A drawn last line would have (3 + 398) % 4 = 1 here, so 0 can only be the cleared screen.
    EXPECT_EQ(pc::read_pixel(3, 199), 0);  // last line never reached
}

TEST(PictureToolkit, NameFoundInAnyCaseHereThenInTheDataDirectories) {
    test::TempDir dir;
    fs::create_directories("data1");
    fs::create_directories("data2");
    const fs::path d1 = dir.path() / "data1", d2 = dir.path() / "data2";
    // The list is shared by the whole process and outlives the scratch directory, so it is emptied
    // again at the end of the test.
    pc::set_data_dirs({d1.string(), d2.string()});
    pc::PcxImage one = stripes(4, 1), two = stripes(4, 1);
    two.pixels = {3, 3, 3, 3};
    one.pixels = {1, 1, 1, 1};

    // Tells which file was found by its single colour index. The three pictures use 1, 2 and 3 but
    // not 0, which an undrawn screen would also show.
    auto shown_index = [] {
        title_screen();
        return pc::pcx_display_file("korvane.ttl", 0, 0, 0) == kShown ? pc::read_pixel(0, 0) : -1;
    };
    EXPECT_EQ(shown_index(), -1);  // nowhere
    // The files appear from the lowest priority to the highest and the earlier ones stay, so each
    // new one has to win over those already there.
    test::write_file(d2 / "korvane.ttl", pc::pcx_encode(two));
    EXPECT_EQ(shown_index(), 3);  // the second data directory
    test::write_file(d1 / "Korvane.Ttl", pc::pcx_encode(one));
    EXPECT_EQ(shown_index(), 1);  // the first one, name in another case
    pc::PcxImage here = one;
    here.pixels = {2, 2, 2, 2};
    test::write_file("KORVANE.TTL", pc::pcx_encode(here));
    EXPECT_EQ(shown_index(), 2);  // the current directory first
    pc::set_data_dirs({});
}

TEST(PictureToolkit, RefusesWhatIsNotAFileWithoutBlocking) {
    test::TempDir dir;
    fs::create_directory("korvane.ttl");
    ASSERT_EQ(mkfifo("korvane.win", 0600), 0);
    title_screen();
    EXPECT_EQ(pc::pcx_display_file("korvane.ttl", 0, 0, 0),
              static_cast<int16_t>(pc::PcxStatus::not_regular));
    // No writer ever comes: a blocking open would hang here.
    EXPECT_EQ(pc::pcx_display_file("korvane.win", 0, 0, 0),
              static_cast<int16_t>(pc::PcxStatus::not_regular));
    // This device opens at once but its data never ends, so it has to be refused by its type and
    // not by reading it.
    EXPECT_EQ(pc::pcx_display_file("/dev/zero", 0, 0, 0),
              static_cast<int16_t>(pc::PcxStatus::not_regular));
    // None of the three refusals may touch the screen, which title_screen left at zero.
    EXPECT_EQ(screen(), std::vector<uint8_t>(pc::kVramSize, 0));
}

TEST(PictureToolkit, WhatIsNoReadableFileIsPassedOverWithAWordAndTheLookupGoesOn) {
    test::TempDir dir;
    fs::create_directories("data");
    // With a good file of the same name further along the search, an unusable one in the current
    // directory is skipped with a message. Without one, as in the test before, the answer is
    // not_regular.
    pc::set_data_dirs({(dir.path() / "data").string()});
    pc::PcxImage there = stripes(4, 1);
    there.pixels = {3, 3, 3, 3};
    test::write_file(dir.path() / "data" / "korvane.ttl", pc::pcx_encode(there));
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* says;
    };
    const Case cases[] = {
        {"directory", [] { fs::create_directory("korvane.ttl"); }, "a directory, not a picture"},
        {"fifo", [] { ASSERT_EQ(mkfifo("korvane.ttl", 0600), 0); }, "not a regular file"},
        {"dangling link", [] { fs::create_symlink("nowhere.pcx", "korvane.ttl"); },
         "a link to nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left something under this name, which would make the next mkdir,
        // mkfifo or symlink fail. remove_all takes a directory, a fifo or the link itself.
        fs::remove_all("korvane.ttl");
        c.make();
        title_screen();
        // Capture covers the one call only, and the whole text is compared below, so a second
        // message or a missing newline fails too.
        testing::internal::CaptureStderr();
        EXPECT_EQ(pc::pcx_display_file("korvane.ttl", 0, 0, 0), kShown);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(pc::read_pixel(0, 0), 3);  // the data directory's picture
        EXPECT_EQ(err, std::string("korvane: skipping picture 'korvane.ttl': ") + c.says + "\n");
    }
    pc::set_data_dirs({});
}

TEST(PictureToolkit, APictureThatCannotBeShownSaysWhyInOneLine) {
    test::TempDir dir;
    std::vector<uint8_t> good = pc::pcx_encode(stripes(4, 2));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    std::vector<uint8_t> foreign = good, cut = good, odd = good;
    foreign[0] = 'P';
    // The last byte belongs to the second of the two lines, so one complete line remains, the 1 in
    // the message.
    cut.resize(cut.size() - 1);
    odd[3] = 3;  // three bits a pixel
    // The short case starts with a valid first byte, 0x0A, so it is its length that gets it
    // refused and not its signature.
    const Case cases[] = {
        {"short", {0x0A, 5, 1}, "shorter than a PCX header"},
        {"foreign", foreign, "not a PCX picture"},
        {"layout", odd, "its bits per pixel and planes are no PCX layout"},
        {"cut short", cut, "it ends early; the 1 complete lines before are shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::write_file("p.pcx", c.bytes);
        title_screen();
        testing::internal::CaptureStderr();
        // The answer is left unchecked because only the message matters here; the cut short
        // picture is partly drawn.
        pc::pcx_display_file("p.pcx", 0, 0, 0);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, std::string("korvane: picture 'p.pcx': ") + c.says + "\n");
    }
}

TEST(PictureToolkit, HugeFileIsReadOnlyAsFarAsThePictureNeeds) {
    // 256 colours, then a hole of 64 GiB, then the palette: the palette is read from the end and
    // the hole never is (reading it all would need 64 GiB of memory).
    test::TempDir dir;
    pc::PcxImage im{2, 1, 8, 1, {7, 9}, std::vector<uint32_t>(256, 0)};
    // The two used entries are exactly the screen's cyan and red and the rest are black, so
    // indices 1 and 2 below show that the palette at the far end was found.
    im.palette[7] = 0x00AAAA;
    im.palette[9] = 0xAA0000;
    std::vector<uint8_t> file = pc::pcx_encode(im);
    // The palette block is set aside and cut off, leaving header and pixels at the start of the
    // file.
    std::vector<uint8_t> trailer(file.end() - pc::kPcxTrailerSize, file.end());
    file.resize(file.size() - pc::kPcxTrailerSize);
    test::write_file("huge.pcx", file);
    // Opened without truncation, so the bytes already written stay; the write beyond the end then
    // extends the file.
    int fd = open("huge.pcx", O_WRONLY);
    ASSERT_GE(fd, 0);
    // Shifted as off_t, since 64 << 30 is 2^36 and would overflow an int.
    off_t at = off_t{64} << 30;
    bool sparse =
        pwrite(fd, trailer.data(), trailer.size(), at) == static_cast<ssize_t>(trailer.size());
    close(fd);
    // A file system that cannot hold such a file fails the write or cuts it short; that says
    // nothing about the reader, so the test is skipped.
    if (!sparse) GTEST_SKIP() << "no sparse files here";
    title_screen();
    ASSERT_EQ(pc::pcx_display_file("huge.pcx", 0, 0, 0), kShown);
    EXPECT_EQ(pc::read_pixel(0, 0), 1);
    EXPECT_EQ(pc::read_pixel(1, 0), 2);
}

TEST(PictureToolkit, BuiltPicturesAreNativeFullScreenPictures) {
    for (const char* name : {"korvane.ttl", "korvane.win"}) {
        fs::path path = fs::path(KORVANE_BUILD_DIR) / "data" / name;
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        pc::PcxPicture pic;
        ASSERT_EQ(pc::pcx_decode_file_bytes(bytes, pic), pc::PcxStatus::ok) << name;
        EXPECT_TRUE(pic.native);
        EXPECT_EQ(pic.width, 320);
        EXPECT_EQ(pic.height, 200);
        EXPECT_EQ(bytes[1], 5);  // version 5
        // In a native picture the pixels are indices 0 to 3, so each one can address its counter
        // directly.
        int used[4] = {};
        for (uint32_t v : pic.pixels) ++used[v];
        for (int i = 0; i < 4; ++i) EXPECT_GT(used[i], 100) << name << " uses colour " << i;
        // The header holds the colours they are shown in: black, cyan, red, light grey.
        const uint32_t want[4] = {0x000000, 0x00AAAA, 0xAA0000, 0xAAAAAA};
        // The header's colours start at byte 16, three bytes each in the order red, green, blue.
        // Colour 2 is bytes 22 to 24: AA, 00, 00.
        for (int i = 0; i < 4; ++i) {
            uint32_t rgb =
                (uint32_t{bytes[16 + 3 * i]} << 16) | (bytes[17 + 3 * i] << 8) | bytes[18 + 3 * i];
            EXPECT_EQ(rgb, want[i]) << name;
        }
    }
}

}  // namespace

namespace {

// The game run headless in dir until the title waits for a key: the screen it shows then.
std::vector<uint8_t> title_shown_by_the_game(const fs::path& dir) {
    fs::path dump = dir / "screen.bin";
    // A failed run gives an empty vector, which cannot equal a full screen, so the comparison in
    // the caller fails.
    if (test::run_exe(dir, {"--headless", "--dump-screen", dump.string()}).status != 0) return {};
    std::ifstream in(dump, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The screen that a picture file makes.
std::vector<uint8_t> screen_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    pc::PcxPicture pic;
    EXPECT_EQ(pc::pcx_decode_file_bytes(bytes, pic), pc::PcxStatus::ok);
    // Starts from a cleared screen in the title's palette, so the result depends on the picture
    // alone.
    title_screen();
    // Drawn straight from the decoded bytes, so the expected screen does not rest on the file
    // lookup that the game goes through.
    pc::pcx_draw(pic, 0, 0);
    return screen();
}

TEST(PictureFiles, GameInAnEmptyDirectoryShowsTheBuiltTitle) {
    test::TempDir dir;
    // The scratch directory holds no picture, so the game can only match this by finding the built
    // file through its data directory.
    EXPECT_EQ(title_shown_by_the_game(dir.path()),
              screen_of(fs::path(KORVANE_BUILD_DIR) / "data" / "korvane.ttl"));
}

TEST(PictureFiles, GameShowsTheTitleOfTheCurrentDirectoryInAnyCase) {
    test::TempDir dir;
    // The victory picture under the title's name, in capitals: it is shown, not the built title.
    fs::copy_file(fs::path(KORVANE_BUILD_DIR) / "data" / "korvane.win", dir.path() / "KORVANE.TTL");
    std::vector<uint8_t> shown = title_shown_by_the_game(dir.path());
    EXPECT_EQ(shown, screen_of(dir.path() / "KORVANE.TTL"));
    // Shows that the two pictures differ; were they alike, the comparison above would also pass
    // with the built title.
    EXPECT_NE(shown, screen_of(fs::path(KORVANE_BUILD_DIR) / "data" / "korvane.ttl"));
}

}  // namespace
