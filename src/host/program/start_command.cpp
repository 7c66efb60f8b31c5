/*
 * Types the start command into the terminal one character at a time and stops at the first
 * refusal. What was typed is both the result and the measure of success: if it is shorter than the
 * command, the remainder is printed with the reason. The terminal is reached through virtual
 * methods that forward to the system functions, so another one can be passed in.
 */
#include "host/program/start_command.h"

#include <cerrno>
#include <cstring>

#include "host/files/terminal_input.h"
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
    return open_terminal_input(why);
}

bool Terminal::type(int fd, char c) {
    return type_into_terminal(fd, c);
}

void Terminal::close(int fd) {
    close_terminal_input(fd);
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
                // Built before close, which could change errno.
                why =
                    std::string("the terminal takes no typed keys (") + std::strerror(errno) + ")";
                break;
            }
            typed += c;
        }
        terminal.close(fd);
    }
    // If the third character of START and Enter is refused, typed is "ST" and the message shows
    // ART<Enter>.
    if (typed.size() != command.size())
        std::fprintf(err, "korvane: %s; bookmark's start command would have been: %s\n",
                     why.c_str(), shown(command.substr(typed.size())).c_str());
    return typed;
}

}  // namespace host
