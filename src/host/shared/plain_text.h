// The small pieces of text handling that the command line, the settings and recording files,
// the key script and the page share: lower case, a name quoted in a message, a decimal number.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host_calls.h"

namespace host {

// ASCII letters in lower case, every other byte as it is.
std::string lower(std::string_view text);

// A file name or a word from outside as a message quotes it: in single quotes, escaped, cut
// to a length a person can read.
std::string quoted(std::string_view name);

// Decimal digits and nothing else (no sign, no blank), at most max_digits (19 at most) of
// them, with a value in [lo, hi]; nullopt for anything else.
std::optional<int64_t> decimal(std::string_view digits, size_t max_digits, int64_t lo, int64_t hi);

// The machines' names as a message lists them, from the one table: "pc, turbo, at, instant",
// or with last = " or " "pc, turbo, at or instant".
std::string machine_names(std::string_view last = ", ");

// The machine a person named, in any case; false when there is none of that name.
bool machine_named(std::string_view name, pc::MachineKind& kind);

}  // namespace host
