// The headless key script: whitespace-separated key tokens, each optionally preceded by a
// timing token (@fN: at the end of game frame N; @tMS: when the virtual clock reaches MS).
// Parsed by the command line (to refuse a bad script early), the headless host and the web page.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ScriptKey {
    enum class When : uint8_t {
        blocking,  // when the program waits for a key with an empty buffer
        frame,     // at the end of game frame `at`
        time,      // when the virtual clock reaches `at` milliseconds
    };
    uint8_t character = 0;
    uint8_t scan = 0;
    When when = When::blocking;
    int64_t at = 0;

    bool operator==(const ScriptKey&) const = default;
};

// A bad token; what() reads "token 3 '@fzz': ..." (1-based position, the token as written).
class KeyScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The keys of a script in order, each with the character and scan code a PC keyboard gives.
// Throws KeyScriptError.
std::vector<ScriptKey> parse_key_script(std::string_view text);

// The largest key script file read.
constexpr size_t kMaxKeyScriptBytes = 1024 * 1024;

// Reads a key script file into text. False with a message naming the file when it is missing,
// unreadable or larger than kMaxKeyScriptBytes.
bool read_key_script_file(const std::string& path, std::string& text, std::string& error);

}  // namespace host
