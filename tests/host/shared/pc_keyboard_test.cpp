// The PC keyboard as its BIOS delivers keys: every key case of the table, by the key's scan
// code, and the key each character of the main block comes from.
#include "host/shared/pc_keyboard.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/pc_key_cases.h"

namespace {

TEST(PcKeyboard, EveryKeyCaseAsTheBiosGivesIt) {
    for (const test::PcKeyCase& c : test::kPcKeyCases) {
        if (c.position == 0) continue;  // no such key on the PC
        SCOPED_TRACE(testing::Message() << c.key << " shift " << c.shift << " ctrl " << c.ctrl
                                        << " alt " << c.alt << " caps " << c.caps);
        auto k = host::bios_keystroke(c.position, {c.shift, c.ctrl, c.alt, c.caps});
        if (c.character < 0) {
            EXPECT_FALSE(k.has_value());
            continue;
        }
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->character, c.character);
        EXPECT_EQ(k->scan, c.scan);
    }
}

TEST(PcKeyboard, EachCharacterComesFromTheKeyThatTypesIt) {
    for (const test::PcKeyCase& c : test::kPcKeyCases) {
        // The keypad's characters are typed by the main block's keys.
        if (c.character <= 0 || c.ctrl || c.alt || std::string_view(c.key).starts_with("Numpad"))
            continue;
        EXPECT_EQ(host::scan_of_character(static_cast<uint8_t>(c.character)), c.position)
            << c.key << " '" << static_cast<char>(c.character) << "'";
    }
    EXPECT_EQ(host::scan_of_character(0), 0);
    EXPECT_EQ(host::scan_of_character(200), 0);
}

}  // namespace
