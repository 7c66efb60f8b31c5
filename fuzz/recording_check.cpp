/*
 * Feeds arbitrary bytes to the recording parser. Whatever it accepts must survive being written
 * out and parsed again with equal fields, and a second writing must repeat the first text exactly.
 * An empty result means the check passed.
 */
#include <string>

#include "fuzz_checks.h"
#include "host/shared/recording.h"

namespace fuzz {
namespace {

bool same(const host::Recording& a, const host::Recording& b) {
    if (a.seed != b.seed || a.adapter != b.adapter || a.machine != b.machine ||
        a.calls != b.calls || a.keys.size() != b.keys.size())
        return false;
    // The key counts were found equal above, so one index serves both lists.
    for (size_t i = 0; i < a.keys.size(); ++i) {
        const host::RecordedKey &x = a.keys[i], &y = b.keys[i];
        if (x.call != y.call || x.character != y.character || x.scan != y.scan ||
            x.came_us != y.came_us)
            return false;
    }
    return true;
}

}  // namespace

std::string check_recording(std::span<const uint8_t> bytes) {
    std::string text(bytes.begin(), bytes.end());
    host::Recording read;
    std::string error;
    // A refused input is no failure in itself; the result is then whatever check_message makes of
    // the error text.
    if (!host::parse_recording(text, "fuzz.rec", read, error)) return check_message(error);

    std::string written = host::recording_text(read);
    host::Recording again;
    if (!host::parse_recording(written, "fuzz.rec", again, error))
        return "a recording, written back, is refused: " + error;
    if (!same(read, again)) return "a recording, written back, reads differently";
    if (host::recording_text(again) != written) return "a recording, written twice, changes";
    return "";
}

}  // namespace fuzz
