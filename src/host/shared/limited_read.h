// Reading a file of outside input with a limit on its size: the key script file, the settings
// file and a recording are each read through this, a piece at a time, and none is read past
// its limit however large the file is.
#pragma once
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string_view>

namespace host {

enum class LimitedRead {
    ok,         // read to its end
    stopped,    // take() asked to stop
    too_large,  // more than max_bytes: stopped there
    failed,     // a read error (a directory opens but cannot be read): errno says which
};

// Reads f to its end in pieces, handing each to take() (which returns false to stop), and
// stops without handing it on at the piece that takes the file past max_bytes.
LimitedRead read_limited(std::FILE* f, size_t max_bytes,
                         const std::function<bool(std::string_view piece)>& take);

}  // namespace host
