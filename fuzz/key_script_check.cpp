#include <string>
#include <string_view>
#include <vector>

#include "fuzz_checks.h"
#include "host/shared/key_script.h"

namespace fuzz {
namespace {

// The keys as a script of the plainest tokens: a code for every key, each with its timing.
std::string written_back(const std::vector<host::ScriptKey>& keys) {
    std::string text;
    for (const host::ScriptKey& k : keys) {
        if (k.when == host::ScriptKey::When::frame) text += "@f" + std::to_string(k.at) + ' ';
        if (k.when == host::ScriptKey::When::time) text += "@t" + std::to_string(k.at) + ' ';
        // A character's scan code comes with it; a key without a character is its scan code.
        text +=
            k.character ? "char:" + std::to_string(k.character) : "scan:" + std::to_string(k.scan);
        text += '\n';
    }
    return text;
}

}  // namespace

std::string check_key_script(std::span<const uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<host::ScriptKey> keys;
    try {
        keys = host::parse_key_script(text);
    } catch (const host::KeyScriptError& e) {
        return check_message(e.what());
    }
    std::vector<host::ScriptKey> again;
    try {
        again = host::parse_key_script(written_back(keys));
    } catch (const host::KeyScriptError& e) {
        return std::string("the keys of a script, written back, are refused: ") + e.what();
    }
    if (again != keys) return "the keys of a script, written back, parse differently";
    return "";
}

}  // namespace fuzz
