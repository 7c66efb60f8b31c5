/*
 * Helpers for words from outside. lower() and decimal() compare plain ASCII ranges, so the locale
 * has no say in them, and a refused number or name comes back as nullopt or false, which leaves
 * the message to the caller.
 */
#include "host/shared/plain_text.h"

namespace host {

std::string lower(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string quoted(std::string_view name) {
    return "'" + pc::message_text(name, 120) + "'";
}

std::optional<int64_t> decimal(std::string_view digits, size_t max_digits, int64_t lo, int64_t hi) {
    // Leading zeros count towards the limit. Nineteen nines pass here and do not wrap in the
    // unsigned sum, but are refused below for being above INT64_MAX.
    if (digits.empty() || digits.size() > max_digits || digits.size() > 19) return std::nullopt;
    uint64_t v = 0;  // 19 digits always fit
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    auto value = static_cast<int64_t>(v);
    if (value < lo || value > hi) return std::nullopt;
    return value;
}

std::string machine_names(std::string_view last) {
    std::string names;
    auto models = pc::machine_models();
    for (size_t i = 0; i < models.size(); ++i) {
        if (i > 0) names += i + 1 == models.size() ? std::string(last) : std::string(", ");
        names += models[i].name;
    }
    return names;
}

bool machine_named(std::string_view name, pc::MachineKind& kind) {
    return pc::machine_kind_from_name(lower(name), kind);
}

}  // namespace host
