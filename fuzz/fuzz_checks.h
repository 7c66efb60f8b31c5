// What the fuzz targets ask of each reader of outside input, for any bytes at all. Each check
// returns "" when the input was handled soundly, or which promise it broke. The fuzzers stop on
// a broken promise; the unit tests replay every kept input of fuzz/corpus through the same checks.
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace fuzz {

// A PCX file: decoded within the screen, drawn anywhere without a write out of bounds, and what
// it decodes to is written back and read again to the same picture.
std::string check_pcx(std::span<const uint8_t> bytes);
// A key script: parsed or refused with a short, printable message; what it parses to, written
// back as a script, parses to the same keys.
std::string check_key_script(std::span<const uint8_t> bytes);
// A recording: read or refused with a short, printable message; what it reads to, written back,
// reads to the same recording and the same text.
std::string check_recording(std::span<const uint8_t> bytes);

// A message that quotes outside input stays short, is UTF-8, and holds no control character and
// no mark that reorders text. The fuzzers make their messages for a UTF-8 terminal, where more
// of the input is shown as it is.
std::string check_message(const std::string& message);

}  // namespace fuzz
