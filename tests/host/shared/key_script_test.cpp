/*
 * Checks how a key script, a text of tokens parted by blanks, becomes a list of keys, and how such
 * a script is read from a file. parse_key_script turns key tokens into a character, a scan code
 * and a moment of delivery, while an @ token gives no key but sets that moment for the key after
 * it. Bad text is thrown as KeyScriptError, whereas read_key_script_file returns false and fills
 * in an error string. The file tests share a fixture that makes a directory for each test and
 * removes it afterwards.
 */
#include "host/shared/key_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/pc_key_cases.h"

namespace {

using host::KeyScriptError;
using host::parse_key_script;
using host::ScriptKey;
using When = host::ScriptKey::When;

struct KeyCase {
    const char* token;
    uint8_t character;
    uint8_t scan;
};

TEST(KeyScript, EachKeyGivesWhatAPcKeyboardGives) {
    // Names ignore case, but a single character keeps its own: "X" stays 'X'. "char:" fills in the
    // scan code of the key that types the character, so 65 gives 30, and 0 where there is none, as
    // for 200. "scan:" leaves the character 0.
    const KeyCase cases[] = {
        // The printable characters are held to the table of key cases (below); the names here.
        {"X", 'X', 45},   {"space", 32, 57},   {"enter", 13, 28},    {"ENTER", 13, 28},
        {"esc", 27, 1},   {"tab", 9, 15},      {"backspace", 8, 14}, {"up", 0, 72},
        {"down", 0, 80},  {"left", 0, 75},     {"right", 0, 77},     {"f1", 0, 59},
        {"F10", 0, 68},   {"char:65", 65, 30}, {"char:13", 13, 28},  {"char:200", 200, 0},
        {"char:0", 0, 0}, {"scan:0", 0, 0},    {"scan:72", 0, 72},   {"scan:255", 0, 255},
    };
    for (const auto& c : cases) {
        auto keys = parse_key_script(c.token);
        ASSERT_EQ(keys.size(), 1u) << c.token;
        EXPECT_EQ(keys[0].character, c.character) << c.token;
        EXPECT_EQ(keys[0].scan, c.scan) << c.token;
        EXPECT_EQ(keys[0].when, When::blocking) << c.token;
    }
}

// A printable character types what the key that gives it gives.
TEST(KeyScript, EachCharacterTypesWhatItsKeyGives) {
    for (const test::PcKeyCase& c : test::kPcKeyCases) {
        // Starts at 33 because a space parts tokens and can only be written by name. Keypad
        // entries are left out because a bare character stands for the main block's key, with its
        // scan code.
        if (c.character < 33 || c.character > 126 || c.ctrl || c.alt ||
            std::string_view(c.key).starts_with("Numpad"))
            continue;
        auto keys = parse_key_script(std::string(1, static_cast<char>(c.character)));
        ASSERT_EQ(keys.size(), 1u) << c.key;
        EXPECT_EQ(keys[0].character, c.character) << c.key;
        EXPECT_EQ(keys[0].scan, c.scan) << c.key;
    }
}

TEST(KeyScript, TimingAppliesToTheNextKeyOnly) {
    // Ten tokens give seven keys, as the three @ tokens only time the key behind them. After "@f10
    // right" the script's esc needs its own "@f200", and the last y falls back to blocking.
    auto keys = parse_key_script("x 5 x\t@f10 right\n@f200  esc @t1500 n y");
    const ScriptKey want[] = {
        {'x', 45, When::blocking, 0}, {'5', 6, When::blocking, 0}, {'x', 45, When::blocking, 0},
        {0, 77, When::frame, 10},     {27, 1, When::frame, 200},   {'n', 49, When::time, 1500},
        {'y', 21, When::blocking, 0},
    };
    ASSERT_EQ(keys.size(), std::size(want));
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], want[i]) << "key " << i;
}

TEST(KeyScript, EmptyOrBlankScriptHasNoKeys) {
    EXPECT_TRUE(parse_key_script("").empty());
    EXPECT_TRUE(parse_key_script(" \n\t ").empty());
}

struct BadCase {
    const char* script;
    const char* named;  // the start of the message: position and token
};

TEST(KeyScript, BadTokenIsNamedWithItsPosition) {
    // Positions count from 1 and include the @ tokens. A timing with no key to apply to is itself
    // the one named, as in "x y @f5", and of two in a row the second is blamed. Unprintable bytes
    // are shown escaped.
    const BadCase cases[] = {
        {"x @fzz y", "token 2 '@fzz'"},
        {"x scan:999999 y", "token 2 'scan:999999'"},
        {"x nosuchkey", "token 2 'nosuchkey'"},
        {"@f0 x", "token 1 '@f0'"},
        {"@t x", "token 1 '@t'"},
        {"@f x", "token 1 '@f'"},
        {"@x5 a", "token 1 '@x5'"},
        {"@f5 @t6 x", "token 2 '@t6'"},
        {"x y @f5", "token 3 '@f5'"},
        {"char:256", "token 1 'char:256'"},
        {"char:", "token 1 'char:'"},
        {"scan:-1", "token 1 'scan:-1'"},
        {"char:6x", "token 1 'char:6x'"},
        {"f11", "token 1 'f11'"},
        {"@f9999999999999 x", "token 1 '@f9999999999999'"},
        {"a \x01 b", "token 2 '\\x01'"},
    };
    for (const auto& c : cases) {
        try {
            parse_key_script(c.script);
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const KeyScriptError& e) {
            // With start position 0, rfind can match only at the very beginning, so 0 means the
            // message opens with the expected words.
            EXPECT_EQ(std::string(e.what()).rfind(c.named, 0), 0u)
                << c.script << " -> " << e.what();
        }
    }
}

class KeyScriptFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's files.
        dir_ =
            std::filesystem::temp_directory_path() / ("korvane-keys-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const char* name, const std::string& text) {
        std::string path = (dir_ / name).string();
        // Binary mode keeps newlines as they are, so the file's size equals the text's on every
        // platform.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return path;
    }
    std::filesystem::path dir_;
};

TEST_F(KeyScriptFile, ReadsTheWholeFile) {
    std::string path = write("keys.txt", "x 5 x\n@f10 right\n");
    std::string text, error;
    ASSERT_TRUE(host::read_key_script_file(path, text, error)) << error;
    EXPECT_EQ(text, "x 5 x\n@f10 right\n");
}

TEST_F(KeyScriptFile, MissingDirectoryOrTooLargeIsRefusedByName) {
    std::string big = write("big.txt", std::string(host::kMaxKeyScriptBytes + 1, 'x'));
    // Exactly the limit is still accepted; one byte more, as in big.txt, is not. Blanks will do,
    // since reading does not parse.
    std::string fits = write("fits.txt", std::string(host::kMaxKeyScriptBytes, ' '));
    std::string text, error;
    EXPECT_TRUE(host::read_key_script_file(fits, text, error)) << error;
    // On the first round text still holds what fits.txt gave, so the check for empty text shows
    // that a refusal clears it.
    for (const std::string& path : {(dir_ / "missing").string(), dir_.string(), big}) {
        error.clear();
        EXPECT_FALSE(host::read_key_script_file(path, text, error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_TRUE(text.empty());
    }
}

}  // namespace
