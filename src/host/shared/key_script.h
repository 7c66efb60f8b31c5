// The headless key script: whitespace-separated key tokens, each optionally preceded by a
// timing token (@fN: at the end of game frame N; @tMS: when the virtual clock reaches MS).
// Parsed by the command line (to refuse a bad script early), the headless host and the web page.
#pragma once
#include <cstdint>
#include <optional>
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

// Reads a script a key at a time, holding none of its keys: a long script costs no memory
// beyond its text, which must outlive the reader.
class KeyScriptReader {
  public:
    explicit KeyScriptReader(std::string_view text);
    // The next key, each with the character and scan code a PC keyboard gives; nullopt after
    // the last. Throws KeyScriptError.
    std::optional<ScriptKey> next();
    // The line (from 1) of the last token read: the bad one, after a KeyScriptError.
    int line() const { return line_; }

  private:
    std::string_view text_;
    size_t at_ = 0;
    int position_ = 0;  // tokens read
    int newlines_ = 0;  // before at_
    int line_ = 0;
};

// The keys of a script in order. Throws KeyScriptError.
std::vector<ScriptKey> parse_key_script(std::string_view text);
// Reads the whole script and keeps nothing. Throws KeyScriptError.
void check_key_script(std::string_view text);

// The largest key script file read.
constexpr size_t kMaxKeyScriptBytes = 1024 * 1024;

// Reads a key script file into text. False with a message naming the file when it is missing,
// unreadable or larger than kMaxKeyScriptBytes.
bool read_key_script_file(const std::string& path, std::string& text, std::string& error);

}  // namespace host
