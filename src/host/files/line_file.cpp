/*
 * Passes lines to one streamed OutputFile; write() returns nothing because the stream's error flag
 * makes commit() report a lost line at close().
 */
#include "host/files/line_file.h"

#include <cstdio>

namespace host {

bool LineFile::open(const std::string& name, std::string& error) {
    return out_.open(name, error, Delivery::streamed);
}

void LineFile::write(const std::string& line) {
    if (!out_.is_open()) return;
    std::fputs(line.c_str(), out_.stream());
    std::fputc('\n', out_.stream());
}

bool LineFile::close(std::string& error) {
    return out_.commit(error);
}

}  // namespace host
