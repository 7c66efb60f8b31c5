#include <cstdint>
#include <string>

#include "fuzz_checks.h"

namespace fuzz {
namespace {

// Decodes the UTF-8 character at message[i] strictly; 0 when the bytes there are not one.
size_t decode(const std::string& message, size_t i, uint32_t& code) {
    const auto* s = reinterpret_cast<const unsigned char*>(message.data());
    size_t left = message.size() - i;
    s += i;
    if (s[0] < 0x80) {
        code = s[0];
        return 1;
    }
    auto tail = [&](size_t k) { return k < left && (s[k] & 0xC0) == 0x80; };
    if (s[0] >= 0xC2 && s[0] <= 0xDF && tail(1)) {
        code = (s[0] & 0x1Fu) << 6 | (s[1] & 0x3Fu);
        return 2;
    }
    if (s[0] >= 0xE0 && s[0] <= 0xEF && tail(1) && tail(2)) {
        code = (s[0] & 0x0Fu) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu);
        return code >= 0x800 && (code < 0xD800 || code > 0xDFFF) ? 3 : 0;
    }
    if (s[0] >= 0xF0 && s[0] <= 0xF4 && tail(1) && tail(2) && tail(3)) {
        code = (s[0] & 0x07u) << 18 | (s[1] & 0x3Fu) << 12 | (s[2] & 0x3Fu) << 6 | (s[3] & 0x3Fu);
        return code >= 0x10000 && code <= 0x10FFFF ? 4 : 0;
    }
    return 0;
}

// What a terminal acts on instead of showing: controls, and the marks that reorder text.
bool acted_on(uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string check_message(const std::string& message) {
    if (message.empty()) return "a refusal without a message";
    // Room for the fixed words and a few quoted pieces of input, each cut short.
    if (message.size() > 400) return "a message of " + std::to_string(message.size()) + " bytes";
    for (size_t i = 0; i < message.size();) {
        uint32_t code = 0;
        size_t n = decode(message, i, code);
        if (n == 0) return "a byte that is not UTF-8 in the message";
        if (acted_on(code)) return "an unescaped control or bidirectional mark in the message";
        i += n;
    }
    return "";
}

}  // namespace fuzz
