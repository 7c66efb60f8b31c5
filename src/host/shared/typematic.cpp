#include "host/shared/typematic.h"

namespace host {

void Typematic::press(int key_id, Keystroke stroke, int64_t t_us) {
    held_ = true;
    key_id_ = key_id;
    stroke_ = stroke;
    next_us_ = t_us + kDelayUs;
}

void Typematic::release(int key_id) {
    if (held_ && key_id == key_id_) held_ = false;
}

std::vector<Keystroke> Typematic::due(int64_t t_us) {
    std::vector<Keystroke> out;
    // A host that stalled for seconds gets a few repeats, not a flood.
    while (held_ && t_us >= next_us_ && out.size() < 16) {
        out.push_back(stroke_);
        next_us_ += kPeriodUs;
    }
    if (held_ && t_us >= next_us_) next_us_ = t_us + kPeriodUs;
    return out;
}

}  // namespace host
