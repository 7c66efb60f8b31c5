/*
 * Collects the characters left in the BIOS buffer and pushes them byte by byte into a terminal's
 * input, or prints them in readable form when that fails.
 */
#include "host/terminal_keys.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "platform/host_calls.h"

namespace host {

std::string leftover_keys_text() {
    std::string text;
    for (auto [character, scan] : pc::buffered_keys())
        if (character != 0) text += static_cast<char>(character);
    return text;
}

// Bytes outside 32 to 126 show as decimal codes in angle brackets, so a tab reads as 9.
std::string describe_keys(const std::string& text) {
    std::string out;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\r')
            out += "<Enter>";
        else if (c >= 32 && c < 127)
            out += ch;
        else
            out += "<" + std::to_string(c) + ">";
    }
    return out;
}

void type_into_terminal(const std::string& text) {
    if (text.empty()) return;
    // With standard input redirected, /dev/tty still reaches the controlling terminal.
    int fd = isatty(STDIN_FILENO) ? STDIN_FILENO : open("/dev/tty", O_RDWR | O_NOCTTY);
    bool typed = fd >= 0;
    for (size_t i = 0; typed && i < text.size(); ++i) {
        // The terminal reads Enter as a carriage return, as the PC's Enter key gives.
        char c = text[i];
        typed = ioctl(fd, TIOCSTI, &c) == 0;
    }
    // Standard input stays open, and a failed open's -1 is skipped.
    if (fd > STDIN_FILENO) close(fd);
    if (!typed)
        std::fprintf(stderr, "korvane: the terminal takes no typed keys; it would have been: %s\n",
                     describe_keys(text).c_str());
}

}  // namespace host
