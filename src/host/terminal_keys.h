// The keys a game leaves in the type-ahead buffer at its end (the start command of
// `bookmark`) go on to the terminal that started the program, as DOS gave them to the command
// interpreter. Called by main at the end of a window run.
#pragma once
#include <string>

namespace host {

// The characters of the keys left in the BIOS buffer, in order; extended keys type nothing.
std::string leftover_keys_text();

// How text reads in a message: printable characters as they are, Enter as <Enter>.
std::string describe_keys(const std::string& text);

// Types text into the controlling terminal (TIOCSTI) where the system allows it; otherwise one
// line on standard error says what would have been typed. Never runs anything itself.
void type_into_terminal(const std::string& text);

}  // namespace host
