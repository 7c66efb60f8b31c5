// The window's keys reach the game as a PC keyboard gives them: by position, with shift.
#include "host/sdl/sdl_keymap.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    SDL_Scancode code;
    uint16_t mod;
    int character;  // -1: the key does not reach the game
    int scan;
};

TEST(SdlKeymap, KeysGiveThePcCharacterAndScanCode) {
    const Case cases[] = {
        {SDL_SCANCODE_A, KMOD_NONE, 'a', 30},
        {SDL_SCANCODE_A, KMOD_LSHIFT, 'A', 30},
        {SDL_SCANCODE_A, KMOD_CAPS, 'A', 30},
        {SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 'a', 30},
        {SDL_SCANCODE_Y, KMOD_NONE, 'y', 21},
        {SDL_SCANCODE_N, KMOD_LSHIFT, 'N', 49},
        {SDL_SCANCODE_Q, KMOD_NONE, 'q', 16},
        {SDL_SCANCODE_M, KMOD_NONE, 'm', 50},
        {SDL_SCANCODE_C, KMOD_LCTRL, 3, 46},
        {SDL_SCANCODE_X, KMOD_LALT, 0, 45},
        {SDL_SCANCODE_0, KMOD_NONE, '0', 11},
        {SDL_SCANCODE_1, KMOD_NONE, '1', 2},
        {SDL_SCANCODE_5, KMOD_NONE, '5', 6},
        {SDL_SCANCODE_9, KMOD_NONE, '9', 10},
        {SDL_SCANCODE_8, KMOD_LSHIFT, '*', 9},
        {SDL_SCANCODE_1, KMOD_CAPS, '1', 2},  // caps lock is for letters only
        {SDL_SCANCODE_3, KMOD_LALT, 0, 122},
        {SDL_SCANCODE_SLASH, KMOD_LSHIFT, '?', 53},
        {SDL_SCANCODE_APOSTROPHE, KMOD_NONE, '\'', 40},
        {SDL_SCANCODE_RETURN, KMOD_NONE, 13, 28},
        {SDL_SCANCODE_KP_ENTER, KMOD_NONE, 13, 28},
        {SDL_SCANCODE_ESCAPE, KMOD_NONE, 27, 1},
        {SDL_SCANCODE_SPACE, KMOD_NONE, 32, 57},
        {SDL_SCANCODE_SPACE, KMOD_LSHIFT, 32, 57},
        {SDL_SCANCODE_BACKSPACE, KMOD_NONE, 8, 14},
        {SDL_SCANCODE_TAB, KMOD_NONE, 9, 15},
        {SDL_SCANCODE_TAB, KMOD_LSHIFT, 0, 15},
        {SDL_SCANCODE_UP, KMOD_NONE, 0, 72},
        {SDL_SCANCODE_LEFT, KMOD_NONE, 0, 75},
        {SDL_SCANCODE_RIGHT, KMOD_NONE, 0, 77},
        {SDL_SCANCODE_DOWN, KMOD_NONE, 0, 80},
        {SDL_SCANCODE_UP, KMOD_LSHIFT, 0, 72},
        {SDL_SCANCODE_KP_8, KMOD_NONE, 0, 72},
        {SDL_SCANCODE_KP_4, KMOD_NUM, 0, 75},
        {SDL_SCANCODE_KP_6, KMOD_NONE, 0, 77},
        {SDL_SCANCODE_KP_2, KMOD_NUM, 0, 80},
        {SDL_SCANCODE_HOME, KMOD_NONE, 0, 71},
        {SDL_SCANCODE_PAGEDOWN, KMOD_NONE, 0, 81},
        {SDL_SCANCODE_DELETE, KMOD_NONE, 0, 83},
        {SDL_SCANCODE_KP_MINUS, KMOD_NONE, '-', 74},
        {SDL_SCANCODE_F1, KMOD_NONE, 0, 59},
        {SDL_SCANCODE_F10, KMOD_NONE, 0, 68},
        {SDL_SCANCODE_F1, KMOD_LSHIFT, 0, 84},
        {SDL_SCANCODE_F2, KMOD_LCTRL, 0, 95},
        {SDL_SCANCODE_F3, KMOD_LALT, 0, 106},
        {SDL_SCANCODE_F11, KMOD_NONE, -1, 0},
        {SDL_SCANCODE_F12, KMOD_NONE, -1, 0},
        {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, -1, 0},
        {SDL_SCANCODE_RCTRL, KMOD_NONE, -1, 0},
        {SDL_SCANCODE_PAUSE, KMOD_NONE, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << SDL_GetScancodeName(c.code) << " mod " << c.mod);
        auto k = host::sdl_key(c.code, c.mod);
        if (c.character < 0) {
            EXPECT_FALSE(k.has_value());
            continue;
        }
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->character, c.character);
        EXPECT_EQ(k->scan, c.scan);
    }
}

TEST(SdlKeymap, ControllerButtonsActAsKeys) {
    struct Button {
        SDL_GameControllerButton button;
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
            continue;
        }
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->character, b.character);
        EXPECT_EQ(k->scan, b.scan);
    }
}

}  // namespace
