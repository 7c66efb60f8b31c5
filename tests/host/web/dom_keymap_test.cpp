#include "host/web/dom_keymap.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/pc_key_cases.h"

namespace {

void expect_key(std::string_view code, bool shift, bool ctrl, int character, int scan) {
    auto k = host::dom_key(code, shift, ctrl);
    std::string what = std::string(code) + (shift ? "+shift" : "") + (ctrl ? "+ctrl" : "");
    if (character < 0) {
        EXPECT_FALSE(k.has_value()) << what;
        return;
    }
    ASSERT_TRUE(k.has_value()) << what;
    EXPECT_EQ(k->character, character) << what;
    EXPECT_EQ(k->scan, scan) << what;
}

// Browser key positions as the PC keyboard's BIOS delivers them (US layout): the table's keys
// go by their browser names; the page knows shift and ctrl.
TEST(DomKeymap, KeysByPositionAsThePcGivesThem) {
    for (const test::PcKeyCase& c : test::kPcKeyCases)
        if (!c.alt && !c.caps) expect_key(c.key, c.shift, c.ctrl, c.character, c.scan);
    // Names that are no key.
    for (const char* code : {"MetaLeft", "Key", "Digit", "Fx", ""})
        expect_key(code, false, false, -1, 0);
}

}  // namespace
