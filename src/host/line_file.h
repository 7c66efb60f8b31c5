// An output written a line at a time while the game runs (--trace, --sound-log): opened before
// the game starts, closed after it ends, and a word naming the file when a line was lost.
#pragma once
#include <cstdio>
#include <string>

namespace host {

class LineFile {
  public:
    LineFile() = default;
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // Creates or empties path. False with a message naming it when it cannot be written.
    bool open(const std::string& path, std::string& error);
    bool is_open() const { return file_ != nullptr; }

    // Appends line and a line end; does nothing when not open.
    void write(const std::string& line);

    // Flushes and closes. False with a message naming the file when anything written was lost;
    // true when it was never opened.
    bool close(std::string& error);

  private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

}  // namespace host
