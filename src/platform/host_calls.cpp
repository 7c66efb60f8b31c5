#include "platform/host_calls.h"

#include <string>

#include "platform/services.h"

namespace pc {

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

int key_mark() {
    return bios_word(kBiosKbdTail);
}

std::vector<BufferedKey> keys_since(int mark) {
    return keys_from_slot(mark);
}

void take_back_keys(int mark) {
    // The host's doing, not the program's: what the program left for the next one stands.
    Machine& m = machine();
    bool typed_ahead = m.program_typed_ahead;
    set_bios_word(kBiosKbdTail, static_cast<uint16_t>(mark));
    m.program_typed_ahead = typed_ahead;
}

bool start_command_left() {
    if (!machine().program_typed_ahead) return false;
    std::string left;
    for (BufferedKey key : buffered_keys()) left += static_cast<char>(key.first);
    return left == kStartCommand;
}

}  // namespace pc
