#include <io.h>
#include <windows.h>

#include "host/files/file_id.h"

namespace host {
namespace {

// A handle's volume and index; what stat() has (nothing that tells files apart) for a console
// or a pipe, which have none.
FileId of_handle(HANDLE h, const struct stat& st) {
    BY_HANDLE_FILE_INFORMATION info;
    if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &info))
        return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return {info.dwVolumeSerialNumber,
            (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

FileId file_id(const std::string& path, const struct stat& st) {
    // Opened for its attributes alone (a folder too), sharing everything.
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    FileId id = of_handle(h, st);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return id;
}

FileId descriptor_id(int fd, const struct stat& st) {
    return of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), st);
}

}  // namespace host
