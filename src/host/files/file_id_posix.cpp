/*
 * Copies the device and inode that the caller's stat already holds, so neither function makes a
 * system call or can fail.
 */
#include "host/files/file_id.h"

namespace host {

FileId file_id(const std::string&, const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

FileId descriptor_id(int, const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace host
