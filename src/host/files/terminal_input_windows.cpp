#include <windows.h>

#include <cerrno>

#include "host/files/terminal_input.h"

namespace host {
namespace {

// One key as the console reads it: pressed, then let go.
bool press(HANDLE in, char c) {
    INPUT_RECORD keys[2] = {};
    SHORT vk = c == '\r' ? VK_RETURN : VkKeyScanA(c);
    for (int i = 0; i < 2; ++i) {
        KEY_EVENT_RECORD& k = keys[i].Event.KeyEvent;
        keys[i].EventType = KEY_EVENT;
        k.bKeyDown = i == 0;
        k.wRepeatCount = 1;
        k.wVirtualKeyCode = static_cast<WORD>(vk & 0xFF);
        k.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyA(vk & 0xFF, MAPVK_VK_TO_VSC));
        k.uChar.AsciiChar = c;
        k.dwControlKeyState = (vk & 0x100) ? SHIFT_PRESSED : 0;
    }
    DWORD written = 0;
    return WriteConsoleInputA(in, keys, 2, &written) && written == 2;
}

}  // namespace

int open_terminal_input(std::string& why) {
    // The console this program was started from (main attached to it at start-up); a program
    // started with no console, from the desktop, has none to type into.
    HANDLE in = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) {
        why = "no console";
        return -1;
    }
    DWORD mode = 0;
    if (!GetConsoleMode(in, &mode)) {
        CloseHandle(in);
        why = "no console";
        return -1;
    }
    return static_cast<int>(reinterpret_cast<intptr_t>(in));
}

bool type_into_terminal(int handle, char c) {
    if (press(reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle)), c)) return true;
    errno = EIO;
    return false;
}

void close_terminal_input(int handle) {
    CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle)));
}

}  // namespace host
