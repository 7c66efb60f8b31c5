#include "host/program/start_command.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host_calls.h"

namespace host {
namespace {

// Enter reads as <Enter>; anything else that is not plain text is escaped.
std::string shown(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\r' ? std::string("<Enter>") : pc::message_text({&c, 1});
    return out;
}

}  // namespace

int Terminal::open_foreground(std::string& why) {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = "no controlling terminal";
        return -1;
    }
    // A program started in the background must not type into the shell in front.
    if (tcgetpgrp(fd) != getpgrp()) {
        ::close(fd);
        why = "the game is not in the terminal's foreground";
        return -1;
    }
    return fd;
}

bool Terminal::type(int fd, char c) {
    return ioctl(fd, TIOCSTI, &c) == 0;
}

void Terminal::close(int fd) {
    ::close(fd);
}

Terminal& real_terminal() {
    static Terminal terminal;
    return terminal;
}

std::string hand_off_start_command(bool allowed, Terminal& terminal, std::FILE* err) {
    if (!allowed || !pc::start_command_left()) return {};
    const std::string command = pc::kStartCommand;
    std::string why;
    std::string typed;
    int fd = terminal.open_foreground(why);
    if (fd >= 0) {
        for (char c : command) {
            if (!terminal.type(fd, c)) {
                why =
                    std::string("the terminal takes no typed keys (") + std::strerror(errno) + ")";
                break;
            }
            typed += c;
        }
        terminal.close(fd);
    }
    if (typed.size() != command.size())
        std::fprintf(err, "korvane: %s; bookmark's start command would have been: %s\n",
                     why.c_str(), shown(command.substr(typed.size())).c_str());
    return typed;
}

}  // namespace host
