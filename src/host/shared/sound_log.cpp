/*
 * Works in integers alone, so no fraction is rounded.
 */
#include "host/shared/sound_log.h"

namespace host {

std::string sound_log_line(int64_t t_us, uint16_t hz) {
    bool negative = t_us < 0;
    // Negating as unsigned avoids overflow at the lowest int64_t.
    uint64_t us = negative ? 0 - static_cast<uint64_t>(t_us) : static_cast<uint64_t>(t_us);
    std::string out = negative ? "-" : "";
    out += std::to_string(us / 1000);
    if (uint64_t frac = us % 1000) {
        // Adding 1000 keeps leading zeros: 50 becomes 1050, then 050, then 05.
        std::string digits = std::to_string(frac + 1000).substr(1);
        while (digits.back() == '0') digits.pop_back();
        out += '.' + digits;
    }
    out += ' ' + std::to_string(hz);
    return out;
}

}  // namespace host
