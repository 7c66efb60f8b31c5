// Recordings of a run: the seed, the adapter, the machine whose pace it kept, and every key with
// the exact point in the program's sequence of keyboard polls and waits (the Host calls poll,
// wait_until, wait_key and frame_end, counted from 1) at which it entered the type-ahead buffer,
// and with the machine time it came at when the program waited for it past its clock (a key
// script's timed key: the machine waited in the BIOS until then).
// Played back at the same points, a recording gives the same game, frame for frame, in the window,
// on the page or headless. This is its text: what --record writes and what a replay reads.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/host_calls.h"

namespace host {

struct RecordedKey {
    int64_t call;  // the poll, wait or frame end during which the key came, from 1
    uint8_t character;
    uint8_t scan;
    // The machine time the key came at, later than the clock at the wait for it (the last key
    // of its call); 0 when it came at once.
    int64_t came_us = 0;
};

struct Recording {
    int32_t seed = 0;  // 0..65535
    pc::Adapter adapter = pc::Adapter::vga;
    // A recording without a machine line was made before the game kept a machine's pace: its
    // clock was the delays alone.
    pc::MachineKind machine = pc::MachineKind::instant;
    std::deque<RecordedKey> keys;  // in call order; grows without being copied
    int64_t calls = 0;             // polls, waits and frame ends of the whole run
};

// The largest recording read (a long evening of play is far smaller), and its longest line.
constexpr size_t kMaxRecordingBytes = 4u << 20;
constexpr size_t kMaxRecordingLine = 256;

// The text of a recording (what --record writes).
std::string recording_text(const Recording& r);
// Its lines from key first on: those keys and the end line (what a recording gains as it goes).
std::string recording_tail(const Recording& r, size_t first);
// Parses recording_text. False, with a message naming the recording (and the line), when it is
// not a recording, is of another version, is damaged, is larger than kMaxRecordingBytes or has
// a line longer than kMaxRecordingLine.
bool parse_recording(std::string_view text, std::string_view name, Recording& out,
                     std::string& error);
// The message for a recording larger than kMaxRecordingBytes.
std::string recording_too_large(std::string_view name);

// Reads a recording a line at a time, for a reader that never holds the file whole: each line
// is looked at only once it is known to be short enough.
class RecordingReader {
  public:
    // name is for the messages, and must outlive the reader.
    explicit RecordingReader(std::string_view name) : name_(name) {}

    // A line without its newline. False, with the message, at the first line that is wrong.
    bool line(std::string_view text, std::string& error);
    // After the last line: false, with the message, when the recording is not complete.
    bool finish(Recording& out, std::string& error);

  private:
    bool foreign(std::string& error) const;
    bool header(std::string_view first, std::string& error);
    bool bad(std::string& error, const std::string& why) const;

    std::string_view name_;
    Recording r_;
    int64_t line_no_ = 0;
    int64_t last_came_us_ = 0;
    bool have_seed_ = false, have_adapter_ = false, have_machine_ = false, have_end_ = false;
};

}  // namespace host
