// The window's keys reach the game as a PC keyboard gives them: by position, with shift.
#include "host/sdl/sdl_keymap.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "support/pc_key_cases.h"

namespace {

// The table's keys by their SDL scancode.
SDL_Scancode sdl_code(std::string_view key) {
    // SDL numbers the letters in alphabetical order without gaps, so the offset from A is enough:
    // "KeyC" gives SDL_SCANCODE_A + 2, which is SDL_SCANCODE_C.
    if (key.size() == 4 && key.starts_with("Key"))
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (key[3] - 'A'));
    // Zero needs its own case because SDL places it after 9, not before 1. "Digit5" gives
    // SDL_SCANCODE_1 + 4.
    if (key.size() == 6 && key.starts_with("Digit"))
        return key[5] == '0' ? SDL_SCANCODE_0
                             : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (key[5] - '1'));
    // The length limit keeps longer names that begin with F away from std::stoi, which throws when
    // no number follows. "F10" gives SDL_SCANCODE_F1 + 10 - 1.
    if (key.size() <= 3 && key[0] == 'F')
        return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + std::stoi(std::string(key.substr(1))) -
                                         1);
    // Names that follow no pattern. A key added to the shared cases needs a row here unless one of
    // the rules above covers it.
    const std::pair<std::string_view, SDL_Scancode> named[] = {
        {"Minus", SDL_SCANCODE_MINUS},
        {"Equal", SDL_SCANCODE_EQUALS},
        {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
        {"Semicolon", SDL_SCANCODE_SEMICOLON},
        {"Quote", SDL_SCANCODE_APOSTROPHE},
        {"Backquote", SDL_SCANCODE_GRAVE},
        {"Backslash", SDL_SCANCODE_BACKSLASH},
        {"Comma", SDL_SCANCODE_COMMA},
        {"Slash", SDL_SCANCODE_SLASH},
        {"Space", SDL_SCANCODE_SPACE},
        {"Enter", SDL_SCANCODE_RETURN},
        {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
        {"Escape", SDL_SCANCODE_ESCAPE},
        {"Backspace", SDL_SCANCODE_BACKSPACE},
        {"Tab", SDL_SCANCODE_TAB},
        {"ArrowUp", SDL_SCANCODE_UP},
        {"ArrowDown", SDL_SCANCODE_DOWN},
        {"ArrowLeft", SDL_SCANCODE_LEFT},
        {"ArrowRight", SDL_SCANCODE_RIGHT},
        {"Numpad8", SDL_SCANCODE_KP_8},
        {"Numpad2", SDL_SCANCODE_KP_2},
        {"Numpad4", SDL_SCANCODE_KP_4},
        {"Numpad6", SDL_SCANCODE_KP_6},
        {"Home", SDL_SCANCODE_HOME},
        {"PageDown", SDL_SCANCODE_PAGEDOWN},
        {"Delete", SDL_SCANCODE_DELETE},
        {"NumpadSubtract", SDL_SCANCODE_KP_MINUS},
        {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY},
        {"ShiftLeft", SDL_SCANCODE_LSHIFT},
        {"ControlRight", SDL_SCANCODE_RCTRL},
        {"Pause", SDL_SCANCODE_PAUSE},
    };
    for (const auto& [name, code] : named)
        if (name == key) return code;
    // The caller treats this as a failure and prints the key's name, so an unmapped name cannot
    // pass unnoticed.
    return SDL_SCANCODE_UNKNOWN;
}

// A negative character means the key must give nothing, and scan is then ignored. Zero is a real
// expectation: the arrows give character 0 with a scan code.
void expect_key(SDL_Scancode code, uint16_t mod, int character, int scan) {
    SCOPED_TRACE(testing::Message() << SDL_GetScancodeName(code) << " mod " << mod);
    auto k = host::sdl_key(code, mod);
    if (character < 0) {
        EXPECT_FALSE(k.has_value());
        return;
    }
    // Guards the dereferences below. A failure leaves only this helper, so the caller goes on to
    // its next case.
    ASSERT_TRUE(k.has_value());
    EXPECT_EQ(k->character, character);
    EXPECT_EQ(k->scan, scan);
}

TEST(SdlKeymap, KeysGiveThePcCharacterAndScanCode) {
    for (const test::PcKeyCase& c : test::kPcKeyCases) {
        SDL_Scancode code = sdl_code(c.key);
        ASSERT_NE(code, SDL_SCANCODE_UNKNOWN) << c.key;
        // The shared cases do not tell left from right, so the left-hand modifiers stand for both
        // here.
        uint16_t mod = (c.shift ? KMOD_LSHIFT : 0) | (c.ctrl ? KMOD_LCTRL : 0) |
                       (c.alt ? KMOD_LALT : 0) | (c.caps ? KMOD_CAPS : 0);
        expect_key(code, mod, c.character, c.scan);
    }
    // SDL's own modifiers: either shift, and Num Lock, which the keypad does not heed.
    expect_key(SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 'a', 30);
    // Num Lock must not turn this into the digit 4: it stays character 0 with scan code 75, the
    // same pair as the left arrow.
    expect_key(SDL_SCANCODE_KP_4, KMOD_NUM, 0, 75);
    expect_key(SDL_SCANCODE_KP_2, KMOD_NUM, 0, 80);
}

TEST(SdlKeymap, ControllerButtonsActAsKeys) {
    struct Button {
        SDL_GameControllerButton button;
        // A character of -1 marks a button that must act as no key.
        int character, scan;
    };
    const Button buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 72},   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, 80},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 75}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 77},
        {SDL_CONTROLLER_BUTTON_A, 32, 57},        {SDL_CONTROLLER_BUTTON_BACK, 27, 1},
        {SDL_CONTROLLER_BUTTON_START, 13, 28},    {SDL_CONTROLLER_BUTTON_Y, -1, 0},
    };
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.button);
        auto k = host::controller_key(b.button);
        if (b.character < 0) {
            EXPECT_FALSE(k.has_value());
            // Goes on to the next button, where a return would skip the rest of the table.
            continue;
        }
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->character, b.character);
        EXPECT_EQ(k->scan, b.scan);
    }
}

}  // namespace
