#include <string>

#include "fuzz_checks.h"

namespace fuzz {

std::string check_message(const std::string& message) {
    if (message.empty()) return "a refusal without a message";
    // Room for the fixed words and a few quoted pieces of input, each cut short.
    if (message.size() > 400) return "a message of " + std::to_string(message.size()) + " bytes";
    for (unsigned char c : message)
        if (c < 0x20 || c >= 0x7F) return "an unescaped byte in the message";
    return "";
}

}  // namespace fuzz
