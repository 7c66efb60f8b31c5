#include "platform/message_text.h"

#include <cstdint>
#include <cstdio>

namespace pc {

namespace {

bool utf8_messages = false;

// The length of the valid UTF-8 sequence at text[i] and its code point, or 0 when the byte
// there does not begin one (a stray continuation, an overlong form, a surrogate, past U+10FFFF).
std::size_t utf8_sequence(std::string_view text, std::size_t i, uint32_t& code) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    std::size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (n == 0 || lead > 0xF4 || i + n > text.size()) return 0;
    code = lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i + k) & 0x3F);
    }
    constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

// Characters that do more than show: controls, and those that reorder, join or hide text.
bool harmful(uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB);
}

void escape(std::string& out, unsigned char c) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    out += hex;
}

}  // namespace

void set_message_utf8(bool on) {
    utf8_messages = on;
}

std::string message_text(std::string_view text, std::size_t max_chars) {
    std::string out;
    std::size_t i = 0;
    for (std::size_t chars = 0; i < text.size() && chars < max_chars; ++chars) {
        uint32_t code = static_cast<unsigned char>(text[i]);
        std::size_t n = code < 0x80 ? 1 : utf8_messages ? utf8_sequence(text, i, code) : 0;
        if (n > 0 && !harmful(code)) {
            out += text.substr(i, n);
            i += n;
        } else {
            // Byte by byte, each counted: the bytes after it no longer begin a character.
            escape(out, static_cast<unsigned char>(text[i]));
            ++i;
        }
    }
    if (i < text.size()) out += "...";
    return out;
}

}  // namespace pc
