/*
 * Wraps one stdio stream, where a null pointer means not open. write ignores failures because
 * stdio keeps a sticky error flag, which close reads.
 */
#include "host/line_file.h"

#include <cerrno>
#include <cstring>

namespace host {

LineFile::~LineFile() {
    if (file_) std::fclose(file_);
}

bool LineFile::open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    path_ = path;
    return true;
}

void LineFile::write(const std::string& line) {
    if (!file_) return;
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
}

bool LineFile::close(std::string& error) {
    if (!file_) return true;
    bool ok = !std::ferror(file_);
    // fclose stands first so that it runs even after an earlier error; its flush can fail too.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok) error = "cannot write '" + path_ + "'";
    return ok;
}

}  // namespace host
