/*
 * Looks machine models up by name or kind, and reads the emulated clock that timing.h moves on
 * through charges and delays.
 */
#include "platform/timing.h"

namespace pc {

std::span<const MachineModel> machine_models() {
    return kMachineModels;
}

bool machine_kind_from_name(const std::string& name, MachineKind& kind) {
    for (const MachineModel& m : kMachineModels) {
        if (name == m.name) {
            kind = m.kind;
            return true;
        }
    }
    return false;
}

const char* machine_kind_name(MachineKind kind) {
    for (const MachineModel& m : kMachineModels)
        if (m.kind == kind) return m.name;
    return kMachineModels[0].name;
}

int64_t clock_us() {
    const Machine& m = machine();
    // Whole microseconds only: 2,500,000 ps charged count as 2.
    return m.delay_us + m.charged_ps / 1'000'000;
}

}  // namespace pc
