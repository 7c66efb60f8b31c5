/*
 * Empties the type-ahead buffer by setting its head to its tail, and turns key reads into single
 * codes.
 */
#include "state/keyboard.h"

#include "platform/machine.h"
#include "platform/services.h"
#include "state/game_state.h"

namespace game {

void flush_keyboard() {
    pc::set_bios_byte(pc::kBiosKbdHead, pc::bios_byte(pc::kBiosKbdTail));
}

int16_t get_key() {
    int c = pc::getch();
    // The Up key gives 0, then scan code 72, so 372.
    if (c == 0) return w16(pc::getch() + 300);
    return w16(c);
}

}  // namespace game
