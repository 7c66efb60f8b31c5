// Every input the fuzzers kept (fuzz/corpus/<target>/: the inputs that reached new code, and any
// that once broke a promise) goes through the same checks as under the fuzzer, and each check
// catches what it is there to catch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "platform/pcx_encode.h"

namespace fs = std::filesystem;

namespace {

using Check = std::string (*)(std::span<const uint8_t>);

struct Target {
    const char* name;
    Check check;
};

const Target kTargets[] = {
    {"pcx", fuzz::check_pcx},
    {"key_script", fuzz::check_key_script},
    {"recording", fuzz::check_recording},
};

std::vector<uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::span<const uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(FuzzCorpus, EveryKeptInputKeepsEveryPromise) {
    for (const Target& t : kTargets) {
        fs::path dir = fs::path(KORVANE_SOURCE_DIR) / "fuzz" / "corpus" / t.name;
        int files = 0;
        for (const auto& entry : fs::directory_iterator(dir)) {
            ++files;
            EXPECT_EQ(t.check(read_file(entry.path())), "") << entry.path();
        }
        EXPECT_GT(files, 0) << "no kept inputs in " << dir;
    }
}

// The checks themselves: sound inputs pass, and each kind of broken promise is named.
TEST(FuzzChecks, PassSoundInputs) {
    pc::PcxImage im{3, 2, 2, 1, {0, 1, 2, 3, 2, 1}, std::vector<uint32_t>(16, 0)};
    EXPECT_EQ(fuzz::check_pcx(pc::pcx_encode(im)), "");
    EXPECT_EQ(fuzz::check_pcx(bytes_of("")), "");
    EXPECT_EQ(fuzz::check_key_script(bytes_of("x @f3 up @t20 char:7 scan:59 enter")), "");
    EXPECT_EQ(fuzz::check_key_script(bytes_of("@fzz")), "");
    EXPECT_EQ(fuzz::check_recording(
                  bytes_of("korvane-recording 1\nseed 9\nkey 3 120 45\nkey 3 0 72\nend 40\n")),
              "");
    EXPECT_EQ(fuzz::check_recording(bytes_of("korvane-recording 1\nseed 9\n")), "");
    // Refused, with the terminal escape in the line shown escaped.
    EXPECT_EQ(fuzz::check_recording(bytes_of("korvane-recording 1\n\x1b]0;x\x07 1\n")), "");
}

TEST(FuzzChecks, NameUnsafeMessages) {
    struct Case {
        std::string message;
        bool sound;
    };
    const Case cases[] = {
        {"'a.rec' line 3: unknown line 'x'", true},
        {"", false},
        {"unknown line '\x1b]0;pwned\x07'", false},
        {"token 1 '\xc3\xa9': not a key", false},
        {std::string(401, 'a'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fuzz::check_message(c.message).empty(), c.sound) << c.message;
}

}  // namespace
