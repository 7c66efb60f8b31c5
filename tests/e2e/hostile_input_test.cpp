// Inputs as an attacker would shape them, through the executable: each gets its status and a
// clear, short, printable message, and none takes much memory however large it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/run_exe.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs the executable against a table of oversized, malformed or control-byte-laden inputs and
// checks how it exits, what it prints on standard error and, where that can be measured, its peak
// memory. A table row supplies an optional function that builds input files, the arguments, the
// expected status and a fragment of the expected message; one loop empties a directory, builds the
// files, runs the program there and compares. The file builders write in pieces or leave holes, so
// that big inputs cost the test little. A second test changes LC_ALL around its runs and puts it
// back, since the environment is shared by the whole test process.
constexpr long kPeakLimitKib = 64 * 1024;

const std::string kHead = "korvane-recording 1\nseed 1\n";

// Writes text, then `repeat` copies of `filler` a piece at a time, so that the test itself
// never holds a large input whole.
void write_big(const fs::path& path, const std::string& text, const std::string& filler = "",
               size_t repeat = 0, const std::string& tail = "") {
    // Binary mode keeps the byte counts exact, which the cases sitting just under a size limit
    // depend on.
    std::ofstream out(path, std::ios::binary);
    out << text;
    std::string piece;
    for (size_t i = 0; i < 4096 && i < repeat; ++i) piece += filler;
    // The piece holds at most 4096 copies, and the last write is cut to what remains: a repeat of
    // 10000 gives writes of 4096, 4096 and 1808 copies. With a repeat of 0 nothing is written
    // between text and tail.
    for (size_t done = 0; done < repeat; done += 4096)
        out.write(piece.data(), static_cast<std::streamsize>(
                                    filler.size() * std::min<size_t>(4096, repeat - done)));
    out << tail;
}

// A title picture whose header asks for the most data a picture can, then a hole to 2 GiB.
void sparse_title(const fs::path& path) {
    // Header bytes not set below stay zero.
    std::vector<uint8_t> h(128, 0);
    h[0] = 0x0A, h[1] = 5, h[2] = 1, h[3] = 1;  // version 5, run-length, 1 bit a pixel
    // 319 does not fit in one byte, so it is stored low byte first: 63, then 1 (63 + 256).
    h[8] = 319 & 0xFF, h[9] = 319 >> 8, h[10] = 199;
    h[65] = 4;                   // planes
    // 65535 bytes a line, times 4 planes and 200 lines, comes to 52,428,000 bytes, most of the 64
    // MiB that a run may use.
    h[66] = 0xFF, h[67] = 0xFF;  // bytes a line
    test::write_file(path, h);
    std::error_code ec;
    // Growing the file adds zeros without writing them, so a file system with sparse files stores
    // little more than the header.
    fs::resize_file(path, uintmax_t{2} << 30, ec);
    // A failed ASSERT returns from this function only; the calling test carries on and is reported
    // as failed.
    ASSERT_FALSE(ec) << ec.message();
}

struct Case {
    const char* name;
    // May be null, for cases that need nothing but their arguments.
    std::function<void(const fs::path&)> make;  // the inputs, in the run's directory
    std::vector<std::string> args;
    int status;
    // A fragment to be found anywhere in standard error, not the whole text.
    std::string says;
};

class HostileInput : public test::ExeTest {};

TEST_F(HostileInput, EachGetsItsStatusAndAShortPrintableMessageInLittleMemory) {
    const std::string long_word(1 << 20, 'w');
    const std::string long_arg(100000, 'w');  // a single argument may not be much longer
    const Case cases[] = {
        {"time far ahead with a wav",
         nullptr,
         {"--headless", "--keys", "@t99999999999 x", "--wav", "w.wav", "--trace", "t.jsonl"},
         3,
         "'w.wav': the run's sound is longer than a WAV file holds (12 h 25 min)"},
        {"time far ahead",
         nullptr,
         {"--headless", "--keys", "@t99999999999 x", "--sound-log", "s.log"},
         0,
         "key script ended"},
        {"64 MB one-line recording",
         [](const fs::path& d) { write_big(d / "r.rec", "", "korvane ", 8 << 20); },
         {"--headless", "--replay", "r.rec"},
         2,
         "'r.rec' line 1: longer than 256 characters"},
        {"63 MB of blank lines",
         [](const fs::path& d) { write_big(d / "r.rec", kHead, "\n", 63 << 20, "end 0\n"); },
         {"--headless", "--replay", "r.rec"},
         2,
         "'r.rec' is larger than a korvane recording may be (4 MiB)"},
        {"blank lines up to the limit",
         [](const fs::path& d) { write_big(d / "r.rec", kHead, "\n", (4 << 20) - 64, "end 0\n"); },
         {"--headless", "--replay", "r.rec", "--keys", ""},
         0,
         "key script ended"},
        {"as many keys as the limit holds",
         [](const fs::path& d) {
             // One key line is 11 bytes, so 381,294 of them fit. With the 27-byte head and the
             // 6-byte end line the file is 4,194,267 bytes, 37 short of 4 MiB.
             write_big(d / "r.rec", kHead, "key 1 0 72\n", ((4 << 20) - 64) / 11, "end 1\n");
         },
         {"--headless", "--replay", "r.rec", "--keys", ""},
         0,
         "key script ended"},
        {"escape bytes in a recording word",
         [](const fs::path& d) {
             // The space ends the word, so the message quotes the escaped bytes without the 1
             // after them.
             write_big(d / "r.rec", kHead + "\x1b]2;pwned\x07\x1b[2J 1\nend 0\n");
         },
         {"--headless", "--replay", "r.rec"},
         2,
         "'r.rec' line 3: unknown line '\\x1B]2;pwned\\x07\\x1B[2J'"},
        {"1 MB word in a recording",
         [&](const fs::path& d) { write_big(d / "r.rec", kHead + long_word + "\nend 0\n"); },
         {"--headless", "--replay", "r.rec"},
         2,
         "'r.rec' line 3: longer than 256 characters"},
        {"1 MB word in a key script",
         nullptr,
         {"--headless", "--keys", "x " + long_arg},
         2,
         "token 2 '" + std::string(40, 'w') + "...': not a key"},
        {"key script file past its limit",
         [](const fs::path& d) { write_big(d / "k.txt", "", "x ", (1 << 19) + 1); },
         {"--headless", "--keys-file", "k.txt"},
         2,
         "'k.txt' is larger than 1 MiB"},
        {"key script file of half a million keys",
         [](const fs::path& d) { write_big(d / "k.txt", "", "x ", (1 << 19) - 1); },
         {"--headless", "--keys-file", "k.txt", "--max-frames", "5"},
         0,
         "key script ended"},
        {"sparse 2 GB title",
         [](const fs::path& d) { sparse_title(d / "korvane.ttl"); },
         {"--headless", "--keys", "", "--dump-screen", "s.bin"},
         0,
         "key script ended"},
        {"escape bytes in a recording's name",
         nullptr,
         {"--headless", "--replay", "gone\x1b[2J.rec"},
         2,
         "cannot read 'gone\\x1B[2J.rec'"},
        {"escape bytes in a key script's name",
         nullptr,
         {"--headless", "--keys-file", "gone\x07.txt"},
         2,
         "cannot read key script file 'gone\\x07.txt'"},
        {"escape bytes in an adapter",
         nullptr,
         {"--headless", "--adapter", "\x1b]2;x\x07"},
         2,
         "unknown adapter '\\x1B]2;x\\x07'"},
        {"escape bytes in a stray argument",
         nullptr,
         {"--headless", "\x1b]2;x\x07"},
         2,
         "not expected: \\x1B]2;x\\x07"},
        {"escape bytes in a number",
         nullptr,
         {"--headless", "--volume", "\x1b[2J"},
         2,
         "--volume: Value \\x1B[2J not in range"},
        {"empty replay path",
         nullptr,
         {"--headless", "--replay", ""},
         2,
         "--replay: an empty file name"},
        {"empty key script path",
         nullptr,
         {"--headless", "--keys-file", ""},
         2,
         "--keys-file: an empty file name"},
        {"bad seed",
         nullptr,
         {"--headless", "--seed", "0x10"},
         2,
         "--seed: '0x10' is not a seed (a whole number 0..65535"},
        {"duplicate seed line",
         [](const fs::path& d) { write_big(d / "r.rec", kHead + "seed 2\nend 0\n"); },
         {"--headless", "--replay", "r.rec"},
         2,
         "'r.rec' line 3: a second seed line"},
        {"version 01",
         [](const fs::path& d) { write_big(d / "r.rec", "korvane-recording 01\nseed 1\nend 0\n"); },
         {"--headless", "--replay", "r.rec"},
         2,
         "'r.rec' is not a korvane recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path d = dir_ / "run";
        // The cases share one directory name, so it is emptied first; otherwise a recording or
        // title left by one case could change the outcome of the next.
        fs::remove_all(d);
        fs::create_directories(d);
        if (c.make) c.make(d);
        size_t length = 0;
        // Counts one extra byte an argument for its terminator: --headless, --replay and r.rec
        // make 11 + 9 + 6 = 26.
        for (const std::string& a : c.args) length += a.size() + 1;
        if (length > test::kLongestCommandLine) {
            std::printf("[ hostile ] %-40s not here: longer than a command line can be\n", c.name);
            // Skips the case without failing it; the printed line is the only sign that it did not
            // run.
            continue;
        }
        test::ExeOutcome r = test::run_exe(d, c.args, true);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_LT(r.err.size(), 1000u) << "a message short enough to read";
        bool printable = true;
        // Newline is the one control character accepted; tab and DEL fail. Bytes above 127 fail
        // whether char is signed or not, being either negative or too large.
        for (char ch : r.err) printable = printable && (ch == '\n' || (ch >= 32 && ch < 127));
        EXPECT_TRUE(printable) << r.err;
        if (test::kPeakMeasured) {
            // A peak of zero would mean that nothing was measured, yet it would pass the upper
            // limit.
            EXPECT_GT(r.peak_kib, 0);
            EXPECT_LT(r.peak_kib, kPeakLimitKib);
        }
        std::printf("[ hostile ] %-40s status %d, peak %ld KiB\n", c.name, r.status, r.peak_kib);
    }
}

}  // namespace

namespace {

// A name in UTF-8 reaches a UTF-8 terminal as it was typed, and any other one escaped.
TEST_F(HostileInput, NamesInUtf8AreShownAsTheyAreOnAUtf8Terminal) {
    struct Case {
        const char* lc_all;
        const char* says;
    };
    // In UTF-8 the é is the two bytes C3 A9, so the C locale is expected to show two escapes for
    // the one letter.
    const Case cases[] = {{"C.UTF-8", "'café.rec'"}, {"C", "'caf\\xC3\\xA9.rec'"}};
    const char* was = std::getenv("LC_ALL");
    // Copied because the setenv calls below may invalidate the text getenv points to. Afterwards
    // the pointer is only compared with null, which tells an unset variable from an empty one.
    std::string saved = was ? was : "";
    for (const Case& c : cases) {
        setenv("LC_ALL", c.lc_all, 1);
        test::ExeOutcome r = test::run_exe(dir_, {"--headless", "--replay", "café.rec"});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.lc_all << ": " << r.err;
    }
    // Reached even when a check above fails, because EXPECT does not leave the test; an ASSERT in
    // the loop could leave LC_ALL changed for later tests.
    if (was)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

}  // namespace
