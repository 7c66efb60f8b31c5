#include "state/keyboard.h"

#include "platform/machine.h"
#include "platform/services.h"

namespace game {

void flush_keyboard() {
    pc::set_bios_byte(pc::kBiosKbdHead, pc::bios_byte(pc::kBiosKbdTail));
}

int16_t get_key() {
    int c = pc::getch();
    if (c == 0) return static_cast<int16_t>(pc::getch() + 300);
    return static_cast<int16_t>(c);
}

}  // namespace game
