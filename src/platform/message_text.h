// Outside input as it may appear in a message: control characters and bytes past ASCII escaped
// as \xNN, and cut to a length a person can read. Called wherever a message quotes a file name,
// a token or a line that came from outside.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

std::string message_text(std::string_view text, std::size_t max_chars = 40);

}  // namespace pc
