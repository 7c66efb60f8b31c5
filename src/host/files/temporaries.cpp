#include "host/files/temporaries.h"

#include <limits.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace host {
namespace {

// Fixed room, so that the handler reads only memory that is always there.
constexpr int kSlots = 64;
char paths[kSlots][PATH_MAX];
volatile std::sig_atomic_t used[kSlots];

}  // namespace

void remove_noted_temporaries() {
    for (int i = 0; i < kSlots; ++i)
        if (used[i]) unlink(paths[i]);
}

int note_temporary(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (used[i]) continue;
        std::memcpy(paths[i], path.c_str(), path.size() + 1);
        used[i] = 1;  // only once the path is whole
        return i;
    }
    return -1;
}

void forget_temporary(int slot) {
    if (slot >= 0 && slot < kSlots) used[slot] = 0;
}

}  // namespace host
