#include "platform/timing.h"

namespace pc {
namespace {

struct Named {
    const char* name;
    MachineKind kind;
};
constexpr Named kMachines[] = {{"pc", MachineKind::pc},
                               {"turbo", MachineKind::turbo},
                               {"at", MachineKind::at},
                               {"instant", MachineKind::instant}};

}  // namespace

bool machine_kind_from_name(const std::string& name, MachineKind& kind) {
    for (const Named& m : kMachines) {
        if (name == m.name) {
            kind = m.kind;
            return true;
        }
    }
    return false;
}

const char* machine_kind_name(MachineKind kind) {
    for (const Named& m : kMachines)
        if (m.kind == kind) return m.name;
    return "pc";
}

}  // namespace pc
