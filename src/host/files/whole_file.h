// Reading a small file of outside input whole (the settings, the game kept for resuming): what
// the path is, is looked at before it is opened, and it is opened without waiting and looked at
// again, so that a FIFO or a device in its place is never read or waited on.
#pragma once
#include <cstddef>
#include <string>

namespace host {

enum class WholeFile {
    ok,          // text holds the file
    missing,     // nothing at the path
    not_a_file,  // a directory, a FIFO or a device: why says which
    failed,      // could not be looked at or read: why has the system's reason
    too_large,   // more than max_bytes
};

WholeFile read_whole_file(const std::string& path, size_t max_bytes, std::string& text,
                          std::string& why);

}  // namespace host
