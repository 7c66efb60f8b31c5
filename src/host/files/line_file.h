// An output written a line at a time while the game runs (--trace, --sound-log): opened before
// the game starts, put in place after it ends, and a word naming the file when a line was lost.
#pragma once
#include <string>

#include "host/files/output_file.h"

namespace host {

class LineFile {
  public:
    // Opens name to stream lines into (see OutputFile). False with a message naming it.
    bool open(const std::string& name, std::string& error);
    bool is_open() const { return out_.is_open(); }

    // Appends line and a line end; does nothing when not open.
    void write(const std::string& line);

    // Puts the file in place. False with a message naming the file when anything written was
    // lost; true when it was never opened.
    bool close(std::string& error);

  private:
    OutputFile out_;
};

}  // namespace host
