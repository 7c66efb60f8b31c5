// Every file a run writes (trace, sound log, WAV, recording, dumps, shots, screenshots) goes
// through here, so that none is lost. Before the game runs each path is checked without being
// created, truncated or opened; a regular file is written beside itself under a temporary
// name and renamed into place, with the run's other outputs, only when all are complete, so a
// failed run leaves what was there; a
// FIFO or a character device is opened once: at the end, or at the start for an output that is
// streamed as the game runs.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "host/files/file_id.h"

namespace host {

// Where an output will land, as checked before the run.
struct OutputTarget {
    std::string name;     // as given, for messages
    std::string path;     // the file itself: symbolic links followed
    bool regular = true;  // a regular file, or none yet; else a FIFO or a character device
    bool device = false;  // a character device (/dev/null, a terminal): may be named twice
    bool exists = false;
    int descriptor = -1;  // /dev/stdout and the like: the open descriptor written to
    FileId id;            // when it exists
};

// Checks that name can be written: a writable regular file, a new name in a writable
// directory, a FIFO, a character device, or an open descriptor (/dev/stdout, /dev/fd/N), which
// is written to as it stands. Nothing is created or opened. False with a message.
bool check_output(const std::string& name, OutputTarget& out, std::string& error);

// Checks every non-empty name and that no two name the same file. Returns 0, else 2 (two
// outputs on one file) or 3 (cannot be written), with a message. Called by main before the
// game runs.
int check_outputs(const std::vector<std::string>& names, std::string& error);

// A file a run reads or writes, with what names it for messages: the option that writes it
// ("--trace"), or what the run reads from it ("the file --replay reads").
struct NamedFile {
    std::string option;
    std::string name;  // as given; empty for an option not given
};

// Checks that no output is a file the run reads: the same file where the output is there, else
// the same place. Returns 0, else 2 with a message naming both and the file. Called by main
// after check_outputs, before the game runs.
int check_inputs(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs,
                 std::string& error);

// How a FIFO or a character device gets its bytes (a regular file is always renamed into place).
enum class Delivery {
    at_end,    // kept aside and written once, at commit(): a reader sees one whole file
    streamed,  // opened by open() and written as the game runs (trace, sound log, WAV)
};

class OutputFile;

// The outputs of one run, put in place together: while this is alive, an output named in
// names is, at its commit(), only made whole beside its target; put_in_place() then replaces
// every target at once, or none when any of them was not written whole. A FIFO or a device
// still gets its bytes as it would. Made by main around the run.
class OutputsTogether {
  public:
    explicit OutputsTogether(const std::vector<std::string>& names);
    ~OutputsTogether();  // what is still waiting is removed: the old files stay
    OutputsTogether(const OutputsTogether&) = delete;
    OutputsTogether& operator=(const OutputsTogether&) = delete;

    // Replaces the waiting targets when every output of the run that was opened was written
    // whole; else removes them. False with a message when one was held back or could not be
    // put in place (the failed output has said its own).
    bool put_in_place(std::string& error);

  private:
    friend class OutputFile;
    struct Waiting {
        std::string temp, path, name;
        int slot;
    };
    std::vector<std::string> paths_;  // the targets of names
    std::vector<Waiting> waiting_;
    bool failed_ = false;
};

// One output being written. Until commit() a regular target is untouched; an output that is
// never committed leaves no trace of itself.
class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Checks name again and opens the stream to write to. False with a message.
    bool open(const std::string& name, std::string& error, Delivery delivery = Delivery::at_end);
    bool is_open() const { return file_ != nullptr; }
    std::FILE* stream() { return file_; }
    // Whether the stream can seek back (to fill in a header): false only when streamed into a
    // FIFO or a device.
    bool seekable() const { return seekable_; }
    const std::string& name() const { return target_.name; }

    // Puts the complete file in place: renamed over a regular file (or, for one of the run's
    // outputs, left to OutputsTogether), or written out to the FIFO or device. False with a
    // message when anything written was lost; a regular target then keeps what it held.
    bool commit(std::string& error);
    // Drops what was written; a regular target keeps what it held. For one of the run's
    // outputs, none of them is put in place.
    void discard();

  private:
    OutputTarget target_;
    Delivery delivery_ = Delivery::at_end;
    std::string temp_;    // the temporary beside a regular target
    int temp_slot_ = -1;  // where it is noted for removal should a signal end the run
    std::FILE* file_ = nullptr;
    bool seekable_ = true;
    OutputsTogether* together_ = nullptr;  // the run's, when this is one of its outputs
};

// Writes a whole file through an OutputFile, at once.
bool write_output(const std::string& name, const void* data, size_t size, std::string& error);

// The message for a failed write of name, with errno's reason.
std::string cannot_write(const std::string& name);

}  // namespace host
