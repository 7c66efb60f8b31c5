/*
 * Lets a host look at the one machine: each call reads its present state afresh.
 */
#include "platform/host_calls.h"

#include <string>

#include "platform/machine.h"
#include "platform/services.h"

namespace pc {

// The registers are copied but vram and text are spans into the machine, so a view kept across a
// mode change pairs old registers with new contents.
ScreenView screen() {
    const Machine& m = machine();
    return ScreenView{m.graphics, m.mode_control, m.color_select, m.vram, m.text};
}

std::span<const uint8_t, 256> bios_data_area() {
    return machine().bios;
}

Adapter machine_adapter() {
    return machine().adapter;
}

MachineKind machine_kind() {
    return machine().kind;
}

std::vector<BufferedKey> buffered_keys() {
    return keys_from_slot(bios_word(kBiosKbdHead));
}

bool start_command_left() {
    if (!machine().program_typed_ahead) return false;
    std::string left;
    // An extended key adds a zero character, so it can never match.
    for (BufferedKey key : buffered_keys()) left += static_cast<char>(key.first);
    return left == kStartCommand;
}

}  // namespace pc
