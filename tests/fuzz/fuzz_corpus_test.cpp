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
#include "platform/message_text.h"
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

// For a UTF-8 terminal, as under the fuzzer, and for any other.
TEST(FuzzCorpus, EveryKeptInputKeepsEveryPromise) {
    for (bool utf8 : {true, false}) {
        pc::set_message_utf8(utf8);
        for (const Target& t : kTargets) {
            fs::path dir = fs::path(KORVANE_SOURCE_DIR) / "fuzz" / "corpus" / t.name;
            int files = 0;
            for (const auto& entry : fs::directory_iterator(dir)) {
                ++files;
                EXPECT_EQ(t.check(read_file(entry.path())), "") << entry.path() << " " << utf8;
            }
            EXPECT_GT(files, 0) << "no kept inputs in " << dir;
        }
    }
    pc::set_message_utf8(false);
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
        {"token 1 '\xc3\xa9': not a key", true},   // UTF-8, shown as it is
        {"token 1 '\xc3': not a key", false},      // not UTF-8
        {"token 1 '\xc0\xaf': not a key", false},  // an overlong slash
        {"token 1 '\xc2\x9b"
         "2J': not a key",
         false},                       // CSI, a C1 control
        {"a.rec\xe2\x80\xae", false},  // right-to-left override
        {"\xe2\x81\xa6x", false},      // a bidirectional isolate
        {std::string(401, 'a'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fuzz::check_message(c.message).empty(), c.sound) << c.message;
}

}  // namespace
