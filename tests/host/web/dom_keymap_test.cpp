#include "host/web/dom_keymap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* code;
    bool shift, ctrl;
    int character, scan;  // -1: the key gives nothing
};

// Browser key positions as the PC keyboard's BIOS delivers them (US layout).
TEST(DomKeymap, KeysByPositionAsThePcGivesThem) {
    const Case cases[] = {
        {"KeyA", false, false, 'a', 30},       {"KeyA", true, false, 'A', 30},
        {"KeyQ", false, false, 'q', 16},       {"KeyZ", false, false, 'z', 44},
        {"KeyM", false, false, 'm', 50},       {"KeyY", true, false, 'Y', 21},
        {"KeyC", false, true, 3, 46},          {"Digit1", false, false, '1', 2},
        {"Digit0", false, false, '0', 11},     {"Digit8", true, false, '*', 9},
        {"Digit5", false, false, '5', 6},      {"Minus", false, false, '-', 12},
        {"Equal", true, false, '+', 13},       {"BracketLeft", false, false, '[', 26},
        {"Semicolon", true, false, ':', 39},   {"Quote", false, false, '\'', 40},
        {"Backquote", false, false, '`', 41},  {"Backslash", false, false, '\\', 43},
        {"Comma", false, false, ',', 51},      {"Slash", true, false, '?', 53},
        {"Space", false, false, ' ', 57},      {"Enter", false, false, 13, 28},
        {"NumpadEnter", false, false, 13, 28}, {"Escape", false, false, 27, 1},
        {"Backspace", false, false, 8, 14},    {"Tab", false, false, 9, 15},
        {"Tab", true, false, 0, 15},           {"ArrowUp", false, false, 0, 72},
        {"ArrowDown", false, false, 0, 80},    {"ArrowLeft", false, false, 0, 75},
        {"ArrowRight", true, false, 0, 77},    {"Numpad8", false, false, 0, 72},
        {"Numpad2", false, false, 0, 80},      {"Numpad4", false, false, 0, 75},
        {"Numpad6", false, false, 0, 77},      {"Home", false, false, 0, 71},
        {"Delete", false, false, 0, 83},       {"NumpadMultiply", false, false, '*', 55},
        {"F1", false, false, 0, 59},           {"F10", false, false, 0, 68},
        {"F11", false, false, -1, -1},         {"F12", false, false, -1, -1},
        {"ShiftLeft", true, false, -1, -1},    {"MetaLeft", false, false, -1, -1},
        {"Key", false, false, -1, -1},         {"Digit", false, false, -1, -1},
        {"Fx", false, false, -1, -1},          {"", false, false, -1, -1},
    };
    for (const Case& c : cases) {
        auto k = host::dom_key(c.code, c.shift, c.ctrl);
        std::string what =
            std::string(c.code) + (c.shift ? "+shift" : "") + (c.ctrl ? "+ctrl" : "");
        if (c.character < 0) {
            EXPECT_FALSE(k.has_value()) << what;
            continue;
        }
        ASSERT_TRUE(k.has_value()) << what;
        EXPECT_EQ(k->character, c.character) << what;
        EXPECT_EQ(k->scan, c.scan) << what;
    }
}

}  // namespace
