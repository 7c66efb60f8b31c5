// The BIOS type-ahead buffer read as text, without taking keys out: for the tests of when the
// hosts' keys reach the game.
#pragma once
#include <string>

#include "platform/machine.h"
#include "platform/services.h"

namespace test {

// The buffer's keys as "character/scan" words, oldest first.
inline std::string buffer_contents() {
    std::string out;
    int head = pc::bios_word(pc::kBiosKbdHead);
    int tail = pc::bios_word(pc::kBiosKbdTail);
    while (head != tail) {
        if (!out.empty()) out += ' ';
        out += std::to_string(pc::bios_byte(head)) + "/" + std::to_string(pc::bios_byte(head + 1));
        head = head + 2 >= pc::kBiosKbdBufEnd ? pc::kBiosKbdBufStart : head + 2;
    }
    return out;
}

}  // namespace test
