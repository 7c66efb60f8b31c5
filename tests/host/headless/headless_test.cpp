// The headless host: its key delivery in-process, and whole runs of the executable in
// temporary directories (the command-line contract that scripts and CI rely on).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/files/dumps.h"
#include "host/headless/headless_host.h"
#include "host/shared/sound_log.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "platform/timing.h"
#include "state/game_state.h"
#include "state/trace_line.h"
#include "support/key_buffer.h"
#include "support/run_exe.h"

namespace fs = std::filesystem;

namespace {

// ---- In-process: when script keys reach the BIOS buffer --------------------------------------

using test::buffer_contents;

// One row: the script, the host calls made on it, and what must then stand in the keyboard buffer
// and on the clock.
struct DeliveryCase {
    const char* script;
    const char* steps;  // f: frame_end, w: wait_key, p: poll, tN: wait_until(N ms)
    // Each waiting key as character code/scan code in decimal, oldest first: 97/30 is 'a', and
    // 0/72 is the up arrow, which has no character.
    const char* buffer;
    int64_t machine_ms;  // the run's machine time after the steps
};

// Timed keys come when their frame or millisecond is reached, untimed ones only when the program
// blocks, and no key overtakes an earlier one. In "a @f1 b" the end of frame 1 delivers nothing
// because a still waits; the next wait_key then brings both a and b.
TEST(HeadlessKeys, DeliveredInOrderAtTheirMoment) {
    const DeliveryCase cases[] = {
        {"a b", "w", "97/30", 0},
        {"a b", "ff", "", 0},  // untimed keys wait for the program to block
        {"@f3 up", "ff", "", 0},
        {"@f3 up", "fff", "0/72", 0},
        {"@f3 up @f3 down", "fff", "0/72 0/80", 0},
        {"@t100 x", "t99", "", 99},
        {"@t100 x", "t100", "120/45", 100},
        {"@t100 x", "t100t200", "120/45", 200},
        {"@t100 x", "w", "120/45", 100},  // blocking: the clock jumps to the key
        {"@t100 x", "t300w", "120/45", 300},
        {"@f5 x", "w", "120/45", 0},  // blocking: a frame key comes at once
        {"@t0 x", "p", "120/45", 0},
        {"a @f1 b", "f", "", 0},  // b waits behind a
        {"a @f1 b", "fw", "97/30 98/48", 0},
        {"a @t50 b", "w", "97/30", 0},
        {"@f1 esc enter", "f", "27/1", 0},
    };
    for (const auto& c : cases) {
        // Every row starts from an empty buffer and a clock at zero, so its expectations do not
        // depend on the rows before it.
        pc::reset_machine();
        host::Options options;
        options.script = c.script;
        host::HeadlessHost h(options);
        pc::set_host(&h);
        for (const char* s = c.steps; *s;) {
            // A step is one letter; only t is followed by digits, which its branch consumes before
            // the loop goes on.
            char step = *s++;
            if (step == 'f') h.frame_end();
            if (step == 'w') h.wait_key();
            if (step == 'p') h.poll();
            if (step == 't') {
                int64_t ms = 0;
                while (*s >= '0' && *s <= '9') ms = ms * 10 + (*s++ - '0');
                // Steps are in milliseconds and the host's clock in microseconds, so t100 waits
                // until 100000.
                h.wait_until(ms * 1000);
            }
        }
        EXPECT_EQ(buffer_contents(), c.buffer) << c.script << " / " << c.steps;
        // Only timed waits may move the clock. "@t100 x" with w jumps from 0 to 100 ms, while
        // t300w stays at 300 because the key's moment has already passed.
        EXPECT_EQ(h.key_time_us(), c.machine_ms * 1000) << c.script << " / " << c.steps;
        // The machine was given a pointer to h, which dies at the end of this pass, so it is
        // detached first.
        pc::set_host(nullptr);
    }
}

// The BIOS ring has 16 slots and keeps one free to tell full from empty, so it holds 15 keys. Of
// the 17 keys a to q, all due at frame 1, the last two find no room.
TEST(HeadlessKeys, AFullBufferLosesKeysAsTheBiosDoes) {
    pc::reset_machine();
    host::Options options;
    std::string script;
    for (int i = 0; i < 17; ++i)
        script += "@f1 " + std::string(1, static_cast<char>('a' + i)) + " ";
    options.script = script;
    host::HeadlessHost h(options);
    pc::set_host(&h);
    h.frame_end();
    EXPECT_EQ(pc::keys_waiting(), 15);
    // The two keys that did not fit count as delivered; they are not kept back for a later frame.
    EXPECT_FALSE(h.keys_left());
    // The oldest key is still first: an overflow drops the new keys, not those already waiting.
    EXPECT_EQ(pc::getch(), 'a');
    pc::set_host(nullptr);
}

// The first wait takes x from the script and returns. The second has neither a waiting key nor a
// script key, and ends the run by throwing ProcessExit with status 0 instead of blocking for good.
TEST(HeadlessKeys, NoKeysLeftEndsTheRunWhenTheProgramBlocks) {
    pc::reset_machine();
    host::Options options;
    options.script = "x";
    host::HeadlessHost h(options);
    pc::set_host(&h);
    h.wait_key();
    // Empties the buffer, so that the next wait really has nothing to return with.
    pc::getch();
    testing::internal::CaptureStderr();
    try {
        h.wait_key();
        // ADD_FAILURE does not leave the test, so the captured stderr is still collected and the
        // host still detached below.
        ADD_FAILURE() << "wait_key returned with no keys left";
    } catch (const pc::ProcessExit& e) {
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "korvane: headless: key script ended\n");
    pc::set_host(nullptr);
}

// The limit is inclusive: with 3, two frame ends return and the third throws. The frame is counted
// before the throw, so frames() says 3 and not 2.
TEST(HeadlessKeys, MaxFramesEndsAfterThatFrame) {
    pc::reset_machine();
    host::Options options;
    options.max_frames = 3;
    host::HeadlessHost h(options);
    h.frame_end();
    h.frame_end();
    EXPECT_THROW(h.frame_end(), pc::ProcessExit);
    EXPECT_EQ(h.frames(), 3);
}

// Times come in microseconds and are written in milliseconds with no trailing zeros: 1500 gives
// 1.5, 1001 gives 1.001, and 645000 gives 645 with no point. The 7000000000 row needs more than 32
// bits.
TEST(SoundLog, TimeInWholeOrDecimalMilliseconds) {
    const std::tuple<int64_t, uint16_t, const char*> cases[] = {
        {0, 0, "0 0"},
        {645000, 170, "645 170"},
        {1500, 880, "1.5 880"},
        {1234567, 40, "1234.567 40"},
        {1001, 1, "1.001 1"},
        {10, 65535, "0.01 65535"},
        {7000000000, 0, "7000000 0"},
    };
    for (const auto& [t, hz, line] : cases) EXPECT_EQ(host::sound_log_line(t, hz), line) << t;
}

// The fields get mostly different values, several of them negative, so that a swapped field or a
// lost sign changes the line. Each enemy is an array in the order x, y, kind, timer.
TEST(Trace, EveryFieldFromTheGameState) {
    game::reset_game_state();
    game::GameState& s = game::g;
    s.phase = 6, s.section = 2, s.profile_pos = 118, s.half_step = -1, s.ship_x = 105;
    s.ship_y = -3, s.key = 372, s.lives = 4, s.score = 99990, s.shown_score = 99980;
    s.fuel_used = 33, s.depot_x = -8, s.depot_y = 120, s.enemy_a_x = 252, s.enemy_a_y = 67;
    s.enemy_a_kind = 2, s.enemy_a_timer = 9, s.enemy_b_x = -4, s.enemy_b_y = 11;
    s.enemy_b_kind = 1, s.enemy_b_timer = 41, s.floor_top = 139, s.ceiling_bottom = 63;
    s.progress_x = 250, s.tone = -190;
    pc::reset_machine(pc::Adapter::vga, pc::MachineKind::pc);
    // The clock belongs to the machine, not to the game state, and is set after reset_machine so
    // that the reset cannot undo it.
    pc::set_clock_us(7000123);
    EXPECT_EQ(game::trace_line(12345),
              "{\"frame\":12345,\"phase\":6,\"section\":2,\"profile_pos\":118,\"half_step\":-1,"
              "\"ship_x\":105,\"ship_y\":-3,\"key\":372,\"lives\":4,\"score\":99990,"
              "\"shown_score\":99980,\"fuel_used\":33,\"depot_x\":-8,\"depot_y\":120,"
              "\"enemy_a\":[252,67,2,9],\"enemy_b\":[-4,11,1,41],\"floor_top\":139,"
              "\"ceiling_bottom\":63,\"progress_x\":250,\"tone\":-190,\"clock_us\":7000123}");
    // game::g is global, so the made-up values are cleared before another test in this process can
    // see them.
    game::reset_game_state();
}

// Text mode gives 80 by 25 cells of 8 by 8 pixels, hence 640x200; graphics mode gives 320x200. The
// picture is rows of three bytes a pixel, red first.
TEST(Dumps, PictureFollowsTheModeAndThePalette) {
    pc::reset_machine();
    pc::cputs("A");
    host::Picture text = host::screen_picture();
    EXPECT_EQ(text.width, 640);
    EXPECT_EQ(text.height, 200);
    // The glyph of 'A' lit in light grey somewhere in the first cell, black beside it.
    bool lit = false;
    // Only the red byte is looked at, which is enough to tell light grey from black. Any lit pixel
    // in the cell will do, so the test does not hang on the glyph's exact shape.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) lit = lit || text.rgb[(y * 640 + x) * 3] == 0xAA;
    EXPECT_TRUE(lit);
    // Pixel (12, 4) lies in the second cell, x 8 to 15, where nothing was printed.
    EXPECT_EQ(text.rgb[(4 * 640 + 12) * 3], 0);

    pc::enter_graphics_mode(0x2A, 0x00);
    // The last pixel of the last row, where an error in the row length or the height would show.
    pc::write_pixel(319, 199, 2);
    pc::write_pixel(1, 0, 1);
    host::Picture g = host::screen_picture();
    ASSERT_EQ(g.width, 320);
    ASSERT_EQ(g.height, 200);
    auto rgb = [&g](int x, int y) {
        const uint8_t* p = &g.rgb[(y * 320 + x) * 3];
        // Packs the three bytes as 0xRRGGBB, the form that palette_rgb is compared in.
        return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
    };
    EXPECT_EQ(rgb(319, 199), pc::palette_rgb(2));
    EXPECT_EQ(rgb(1, 0), pc::palette_rgb(1));
    // A pixel never written has colour 0, which must also go through the palette.
    EXPECT_EQ(rgb(0, 0), pc::palette_rgb(0));
}

TEST(Dumps, TextDumpDropsTrailingBlanks) {
    pc::reset_machine();
    pc::gotoxy(25, 10);
    pc::cputs("Hello  ");
    // The dump always has 25 rows, each ended by a newline, whatever is on them.
    std::string dump = host::text_dump();
    std::vector<std::string> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 25u);
    // gotoxy counts from 1, so column 25 of row 10 is index 9 with 24 blanks before the text.
    // Leading blanks stay; the two printed after Hello go.
    EXPECT_EQ(lines[9], std::string(24, ' ') + "Hello");
    // 24 blanks, 5 letters and 25 newlines make 54 bytes, so the empty rows hold no blanks either.
    EXPECT_EQ(dump.size(), 24 + 5 + 25u);
}

// ---- The executable ---------------------------------------------------------------------------

using Result = test::ExeOutcome;
using test::lines_of;
using test::slurp;

// Base of the tests that start the real executable. Each run gets its own working directory, so
// tests can pass plain relative file names and still compare the outputs of several runs.
class Run : public test::ExeTest {
  protected:
    // A fresh directory under this test's own.
    fs::path dir(const std::string& name) {
        // A name that is asked for again gives the directory that is already there, as happens on
        // the second pass of the beep test.
        fs::path d = dir_ / name;
        fs::create_directories(d);
        return d;
    }

    // Runs the executable in dir with stdin closed; standard error is kept.
    Result run(const fs::path& d, const std::vector<std::string>& args) {
        return test::run_exe(d, args);
    }
};

struct AdapterCase {
    const char* adapter;
    const char* keys;
    const char* row10;  // 1-based text rows
    const char* row12;
    // True when the run ends because the host ran out of keys, false when the program itself ends
    // after reading one.
    bool script_ends;
};

// The dumps are taken at the end of the run, so they show the last screen. With no key the host
// ends the run while the message waits; with a key the program ends by itself. Status is 0 both
// ways.
TEST_F(Run, AdapterMessagesStandAtTheirPlaces) {
    const std::string refused10 = std::string(24, ' ') + "This program requires CGA graphics.";
    const std::string refused12 = std::string(27, ' ') + "Press any key to continue.";
    const std::string asked10 = std::string(24, ' ') + "This program needs CGA graphics";
    const std::string asked12 = std::string(19, ' ') + "Do you have a CGA emulater installed?(Y/N)";
    const AdapterCase cases[] = {
        {"none", "", refused10.c_str(), refused12.c_str(), true},
        {"pc3270", "x", refused10.c_str(), refused12.c_str(), false},
        {"hercules", "", asked10.c_str(), asked12.c_str(), true},
        {"hercules", "n", "", "", false},  // declined: the screen is cleared
    };
    for (const auto& c : cases) {
        // The keys are part of the name, which keeps the two hercules runs apart.
        fs::path d = dir(std::string(c.adapter) + c.keys);
        Result r = run(d, {"--headless", "--adapter", c.adapter, "--keys", c.keys, "--dump-text",
                           "t.txt", "--dump-screen", "t.png"});
        EXPECT_EQ(r.status, 0) << c.adapter << ": " << r.err;
        EXPECT_EQ(r.err.find("key script ended") != std::string::npos, c.script_ends)
            << c.adapter << ": " << r.err;
        auto lines = lines_of(slurp(d / "t.txt"));
        ASSERT_EQ(lines.size(), 25u) << c.adapter;
        for (int i = 0; i < 25; ++i) {
            // Indexes 9 and 11 are rows 10 and 12. Every other row must be empty, so stray text
            // anywhere fails too.
            std::string want = i == 9 ? c.row10 : i == 11 ? c.row12 : "";
            EXPECT_EQ(lines[i], want) << c.adapter << " row " << i + 1;
        }
        // A text screen is dumped as a 640x200 picture.
        std::string png = slurp(d / "t.png");
        ASSERT_GE(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // Bytes 16 to 23 of a PNG are its width and height, big-endian: 0x0280 is 640 and 0xC8 is
        // 200. The length 8 is given because the literal contains zero bytes, at which it would
        // otherwise end.
        EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\0\xC8", 8)) << c.adapter;
    }
}

// With no script at all, the first wait for a key ends the run normally and the dumps are still
// written. They show the title in graphics mode.
TEST_F(Run, TitleWaitsForAKeyAndTheScriptEnds) {
    fs::path d = dir("title");
    Result r = run(d, {"--headless", "--dump-screen", "s.png", "--dump-bios", "b.bin"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("korvane: headless: key script ended"), std::string::npos) << r.err;
    std::string png = slurp(d / "s.png");
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x01\x40\0\0\0\xC8", 8));  // 320x200
    std::string bios = slurp(d / "b.bin");
    ASSERT_EQ(bios.size(), 256u);
    // The dump is indexed by offset in the BIOS data area. The cast matters because char may be
    // signed, and a negative value would not compare equal.
    EXPECT_EQ(static_cast<uint8_t>(bios[pc::kBiosKbdStartPtr]), pc::kBiosKbdBufStart);
}

// Two runs with seed 7 must agree byte for byte in every kind of output, sound included; this
// fails if anything from the real clock or the surroundings gets into a file. The seed 8 run
// guards against a seed that is ignored.
TEST_F(Run, SameCommandSameFilesAndTheSeedMatters) {
    const std::vector<std::string> files = {"t.jsonl", "s.bin",    "s.log",
                                            "b.bin",   "f100.png", "s.wav"};
    auto args = [](const char* seed) {
        return std::vector<std::string>{"--headless",   "--seed",        seed,    "--keys",
                                        "x 9 x",        "--max-frames",  "300",   "--trace",
                                        "t.jsonl",      "--dump-screen", "s.bin", "--sound-log",
                                        "s.log",        "--dump-bios",   "b.bin", "--shot",
                                        "100:f100.png", "--wav",         "s.wav"};
    };
    fs::path a = dir("a"), b = dir("b"), c = dir("c");
    ASSERT_EQ(run(a, args("7")).status, 0);
    ASSERT_EQ(run(b, args("7")).status, 0);
    ASSERT_EQ(run(c, args("8")).status, 0);
    for (const auto& f : files) {
        ASSERT_TRUE(fs::exists(a / f)) << f;
        EXPECT_EQ(slurp(a / f), slurp(b / f)) << f;
    }
    EXPECT_NE(slurp(a / "t.jsonl"), slurp(c / "t.jsonl"));
    auto trace = lines_of(slurp(a / "t.jsonl"));
    ASSERT_EQ(trace.size(), 300u);
    for (size_t i = 0; i < trace.size(); ++i)
        ASSERT_EQ(trace[i].rfind("{\"frame\":" + std::to_string(i + 1) + ",", 0), 0u) << i;
    // A .bin screen dump is the 16 KB of CGA video memory, not a picture file.
    EXPECT_EQ(fs::file_size(a / "s.bin"), 16384u);
}

// Reads a little-endian number of up to 4 bytes, starting from its highest byte: 80 BB at 2 bytes
// gives 0xBB80, 48000. The cast stops a byte of 0x80 or more from being sign-extended. The caller
// checks that the bytes exist.
uint32_t le(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
    return v;
}

TEST_F(Run, WavIs48kMono16BitAndLastsPastTheLastTone) {
    fs::path d = dir("wav");
    ASSERT_EQ(run(d, {"--headless", "--seed", "7", "--keys", "x 9 x", "--max-frames", "120",
                      "--wav", "s.wav", "--sound-log", "s.log"})
                  .status,
              0);
    std::string wav = slurp(d / "s.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le(wav, 22, 2), 1u);  // mono
    EXPECT_EQ(le(wav, 24, 4), 48000u);
    EXPECT_EQ(le(wav, 34, 2), 16u);
    auto log = lines_of(slurp(d / "s.log"));
    ASSERT_FALSE(log.empty());
    // stod stops at the blank, so this is the time in front of the last log line.
    double last_ms = std::stod(log.back());
    // 48 samples make a millisecond, so a last tone at 1000 ms needs at least 48000 samples after
    // the 44-byte header.
    EXPECT_GE(static_cast<double>(wav.size() - 44) / 2, last_ms * 48);
    bool sounds = false;
    // One sample other than zero is enough; without this a silent file of the right length would
    // pass.
    for (size_t i = 44; i + 1 < wav.size() && !sounds; i += 2) sounds = le(wav, i, 2) != 0;
    EXPECT_TRUE(sounds);
}

TEST_F(Run, WavOfTheErrorBeepStaysBelowFullScale) {
    // The speed question's beep at a wrong key: its low tone through the speaker filter is the
    // loudest thing the game plays.
    for (const char* filter : {"", "--no-speaker-filter"}) {
        // Names the pass in a failure message, since both passes run the same checks.
        SCOPED_TRACE(*filter ? filter : "filter on");
        fs::path d = dir("beep");
        std::vector<std::string> args = {"--headless", "--keys", "x a",  "--max-frames",
                                         "5",          "--wav",  "v.wav"};
        if (*filter) args.push_back(filter);
        ASSERT_EQ(run(d, args).status, 0);
        std::string wav = slurp(d / "v.wav");
        // More than 10000 samples, about a fifth of a second, so that there is enough sound to
        // judge.
        ASSERT_GT(wav.size(), 44u + 20000);
        int loudest = 0;
        for (size_t i = 44; i + 1 < wav.size(); i += 2)
            loudest = std::max(loudest, std::abs(int(int16_t(le(wav, i, 2)))));
        // The lower bound, 14745, shows that the beep was really caught; without it a quiet or
        // silent file would satisfy the upper bound.
        EXPECT_GT(loudest, 16384 * 9 / 10);
        // Strictly below 32767, so a wave that was clipped at the top fails. A sample of -32768
        // fails too, as it is widened to int before abs.
        EXPECT_LT(loudest, 32767);
    }
}

// The integer value of "name":N in a trace line.
long field(const std::string& line, const std::string& name) {
    // The opening quote is part of the search, so "score" does not match inside "shown_score". A
    // missing field gives -99999, and stol stops at the comma after the number.
    size_t at = line.find("\"" + name + "\":");
    return at == std::string::npos ? -99999 : std::stol(line.substr(at + name.size() + 3));
}

// A key for frame 10 is delivered at the end of that frame, so frames 1 to 10 match the run
// without it and frame 11 is the first to differ.
TEST_F(Run, FrameKeyIsReadByTheNextFrame) {
    fs::path plain = dir("plain"), up = dir("up");
    auto args = [](const char* keys) {
        return std::vector<std::string>{"--headless",   "--seed", "7",       "--keys", keys,
                                        "--max-frames", "20",     "--trace", "t.jsonl"};
    };
    ASSERT_EQ(run(plain, args("x 9 x")).status, 0);
    ASSERT_EQ(run(up, args("x 9 x @f10 up")).status, 0);
    auto p = lines_of(slurp(plain / "t.jsonl"));
    auto u = lines_of(slurp(up / "t.jsonl"));
    ASSERT_EQ(p.size(), 20u);
    ASSERT_EQ(u.size(), 20u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(u[i], p[i]) << "frame " << i + 1;
    // Index 10 is frame 11. One press of up moves the ship 4 rows up, to a smaller y.
    EXPECT_EQ(field(u[10], "ship_y"), field(p[10], "ship_y") - 4);
}

// One run goes on to frame 40 and takes its shot on the way; the other stops at 25 and dumps its
// last screen. Equal bytes show that the shot is taken after frame 25 is drawn and before frame 26
// changes it.
TEST_F(Run, ShotAtFrameNIsTheScreenAtTheEndOfFrameN) {
    fs::path shot = dir("shot"), end = dir("end");
    std::vector<std::string> common = {"--headless", "--seed", "3", "--keys", "x 9 x"};
    auto with = [&common](std::vector<std::string> more) {
        more.insert(more.begin(), common.begin(), common.end());
        return more;
    };
    ASSERT_EQ(run(shot, with({"--max-frames", "40", "--shot", "25:f25.bin"})).status, 0);
    ASSERT_EQ(run(end, with({"--max-frames", "25", "--dump-screen", "e.bin"})).status, 0);
    EXPECT_EQ(slurp(shot / "f25.bin"), slurp(end / "e.bin"));
    EXPECT_EQ(fs::file_size(shot / "f25.bin"), 16384u);
}

TEST_F(Run, KeysFileIsTheSameAsKeys) {
    fs::path a = dir("a"), b = dir("b");
    // One token a line here against blanks in the other run: both separate tokens. The file is
    // written in b because the executable runs there and is given only the relative name.
    std::ofstream(b / "k.txt") << "x\n9\nx\n@f5 up\n";
    std::vector<std::string> common = {"--headless", "--seed",  "5",      "--max-frames",
                                       "30",         "--trace", "t.jsonl"};
    auto with = [&common](std::vector<std::string> more) {
        more.insert(more.begin(), common.begin(), common.end());
        return more;
    };
    ASSERT_EQ(run(a, with({"--keys", "x 9 x @f5 up"})).status, 0);
    ASSERT_EQ(run(b, with({"--keys-file", "k.txt"})).status, 0);
    EXPECT_EQ(slurp(a / "t.jsonl"), slurp(b / "t.jsonl"));
}

// The title's wait jumps the clock to 5000 ms. Frames and tones must stay the same except for a
// constant shift in time.
TEST_F(Run, WaitingForATimedKeyMovesTheClockOnly) {
    fs::path now = dir("now"), later = dir("later");
    auto args = [](const char* keys) {
        return std::vector<std::string>{"--headless", "--seed",       "7",      "--keys",
                                        keys,         "--max-frames", "100",    "--sound-log",
                                        "s.log",      "--trace",      "t.jsonl"};
    };
    ASSERT_EQ(run(now, args("x 9 x")).status, 0);
    ASSERT_EQ(run(later, args("@t5000 x 9 x")).status, 0);
    // The same frames, each on a clock that the wait moved on by the same amount.
    auto clock_at = [](std::string& line) {
        size_t at = line.rfind(",\"clock_us\":");
        // 12 is the length of the text searched for, comma and colon included, so the number
        // starts right after it.
        int64_t us = std::stoll(line.substr(at + 12));
        // Cuts the line from the clock on, closing brace too. The comparison of whole lines below
        // relies on this, so clock_at must have run on both sets before it.
        line.erase(at);
        return us;
    };
    auto frames_now = lines_of(slurp(now / "t.jsonl"));
    auto frames_later = lines_of(slurp(later / "t.jsonl"));
    ASSERT_EQ(frames_now.size(), 100u);
    ASSERT_EQ(frames_later.size(), 100u);
    std::vector<int64_t> moved;
    for (size_t i = 0; i < frames_now.size(); ++i)
        moved.push_back(clock_at(frames_later[i]) - clock_at(frames_now[i]));
    EXPECT_EQ(frames_later, frames_now);
    // The shift may be less than the full 5 s, because the clock jumps to 5000 ms from whatever it
    // already shows.
    EXPECT_GT(moved[0], 4000000);
    // All 100 frames moved by the same amount, so the wait cost time once and changed no frame's
    // length.
    EXPECT_EQ(std::count(moved.begin(), moved.end(), moved[0]), 100);
    auto a = lines_of(slurp(now / "s.log"));
    auto b = lines_of(slurp(later / "s.log"));
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GE(a.size(), 2u);
    // Same tones at the same spacing, all after the 5 s that the title waited.
    auto t = [](const std::string& line) { return std::llround(std::stod(line) * 1000); };
    // From the blank to the end of the line: the tone without its time.
    auto hz = [](const std::string& line) { return line.substr(line.find(' ')); };
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_GE(t(b[i]), 5000000) << b[i];
        EXPECT_EQ(hz(a[i]), hz(b[i]));
        if (i > 0) {
            EXPECT_EQ(t(b[i]) - t(b[i - 1]), t(a[i]) - t(a[i - 1])) << i;
        }
    }
}

struct BadScriptCase {
    std::vector<std::string> args;
    // Text that must stand in the error message: the token's number, counted from 1, and the token
    // itself, or the file's name.
    const char* named;
};

// A script is checked whole before the start, so an error in a late token still stops the run
// before the first frame. "x 9 @f10" is refused because no key follows the moment.
TEST_F(Run, BadScriptsEndWithStatus2BeforeTheGameRuns) {
    const BadScriptCase cases[] = {
        {{"--keys", "x @fzz y"}, "token 2 '@fzz'"},
        {{"--keys", "x scan:999999 y"}, "token 2 'scan:999999'"},
        {{"--keys", "x nosuchkey"}, "token 2 'nosuchkey'"},
        {{"--keys", "x 9 @f10"}, "token 3 '@f10'"},
        {{"--keys-file", "missing.txt"}, "missing.txt"},
        {{"--keys-file", "bad.txt"}, "token 1 'left-ish'"},
    };
    int n = 0;
    for (const auto& c : cases) {
        fs::path d = dir("case" + std::to_string(n++));
        // Written for every case, though only the last one reads it.
        std::ofstream(d / "bad.txt") << "left-ish\n";
        std::vector<std::string> args = {"--headless", "--dump-text", "t.txt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = run(d, args);
        EXPECT_EQ(r.status, 2) << c.named;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        // No dump file at all, although one was asked for: the run ended before its outputs were
        // touched.
        EXPECT_FALSE(fs::exists(d / "t.txt")) << c.named;
    }
}

// Each output option in turn gets a path in a directory that does not exist. The run must end with
// status 3, not the 2 of a bad command line, before any frame is played.
TEST_F(Run, UnwritablePathIsNamedBeforeTheGameRuns) {
    const char* options[] = {"--dump-screen", "--dump-text", "--dump-bios", "--sound-log",
                             "--trace",       "--wav",       "--shot"};
    for (const char* option : options) {
        // Skips the two dashes, so the directory is called dump-screen and so on.
        fs::path d = dir(option + 2);
        std::string path = "/nonexistent-dir/out.bin";
        // A shot takes its frame in front of the path, here 5:/nonexistent-dir/out.bin.
        std::string value = std::string(option) == "--shot" ? "5:" + path : path;
        // A second output with a good path shows whether the game ran. It has to be another option
        // than the one under test, hence the switch for --dump-text.
        const char* witness = std::string(option) == "--dump-text" ? "--dump-bios" : "--dump-text";
        Result r = run(d, {"--headless", "--keys", "x 9 x", "--max-frames", "10", option, value,
                           witness, "t.txt"});
        EXPECT_EQ(r.status, 3) << option;
        EXPECT_NE(r.err.find(path), std::string::npos) << option << ": " << r.err;
        EXPECT_EQ(slurp(d / "t.txt"), "") << option;  // checked, never written
    }
}

}  // namespace
