#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "host/files/terminal_input.h"

namespace host {

int open_terminal_input(std::string& why) {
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

bool type_into_terminal(int handle, char c) {
    return ioctl(handle, TIOCSTI, &c) == 0;
}

void close_terminal_input(int handle) {
    ::close(handle);
}

}  // namespace host
