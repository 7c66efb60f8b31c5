// Which file a name or a descriptor is, so that two names of one file (a link, another
// spelling) are known to be the same: the device and inode on POSIX (file_id_posix.cpp); the
// volume and file index on Windows, whose stat() leaves the inode at 0 (file_id_windows.cpp).
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace host {

struct FileId {
    uint64_t volume = 0;
    uint64_t index = 0;
    bool operator==(const FileId&) const = default;
};

// The identity of the existing file path, whose stat() gave st. For the outputs' checks.
FileId file_id(const std::string& path, const struct stat& st);

// The identity of what the open descriptor fd leads to, whose fstat() gave st.
FileId descriptor_id(int fd, const struct stat& st);

}  // namespace host
