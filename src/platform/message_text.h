// Outside input as it may appear in a message: cut to a length a person can read, with every
// byte that could do more than show escaped as \xNN. Called wherever a message quotes a file
// name, a token or a line that came from outside.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

// Characters of valid UTF-8 are shown as they are when messages are UTF-8; only control
// characters (C0, DEL, C1), the characters that turn text round or hide in it (bidirectional
// controls, zero-width characters, line and paragraph separators, the byte-order mark) and
// bytes that are not UTF-8 are escaped, byte by byte. Otherwise every byte past ASCII is
// escaped. max_chars counts the characters shown and the bytes escaped, so the text stays
// within four bytes of message for each; a cut never splits a character shown.
std::string message_text(std::string_view text, std::size_t max_chars = 40);

// Whether messages may be UTF-8 (the terminal's locale says so); off until main sets it.
void set_message_utf8(bool on);

}  // namespace pc
