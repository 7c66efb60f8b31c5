// Recordings of a run: the seed, the adapter, the machine whose pace it kept, and every key with
// the exact point in the program's sequence of keyboard polls and waits (the Host calls poll,
// wait_until, wait_key and frame_end, counted from 1) at which it entered the type-ahead buffer.
// Played back at the same points, a recording gives the same game, frame for frame, in the window
// or headless. Made by main for --record and --replay, wrapped around whichever host runs the game.
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "host/files/output_file.h"
#include "host/shared/forwarding_host.h"
#include "host/shared/options.h"
#include "platform/host_calls.h"

namespace host {

struct RecordedKey {
    int64_t call;  // the poll, wait or frame end during which the key came, from 1
    uint8_t character;
    uint8_t scan;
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

// Reads a recording a line at a time. False, with a message naming the file (and the line),
// when the file cannot be read, is not a recording, is of another version, is damaged, is
// larger than kMaxRecordingBytes or has a line longer than kMaxRecordingLine.
bool load_recording(const std::string& path, Recording& out, std::string& error);

// The text of a recording (what --record writes).
std::string recording_text(const Recording& r);
// Its lines from key first on: those keys and the end line (what a recording gains as it goes).
std::string recording_tail(const Recording& r, size_t first);
// Parses recording_text, with the same checks as load_recording; name is for the messages.
bool parse_recording(std::string_view text, std::string_view name, Recording& out,
                     std::string& error);

// Counts the inner host's polls, waits and frame ends and notes the keys it delivers in each.
class RecordingHost final : public ForwardingHost {
  public:
    RecordingHost(pc::Host& inner, int32_t seed, pc::Adapter adapter, pc::MachineKind machine);
    ~RecordingHost() override;

    // Before the game: opens the file to be (its old contents stay until finish).
    bool open(const std::string& path, std::string& error);
    // After the game: writes the recording and puts it in place. False with a message when it
    // cannot.
    bool finish(std::string& error);
    const Recording& recording() const { return rec_; }
    // Called after every call of the game with the recording so far.
    void after_each_call(std::function<void(const Recording&)> follow) {
        follow_ = std::move(follow);
    }

    void wait_until(int64_t t_us) override;
    void poll() override;
    void wait_key() override;
    void frame_end() override;

  private:
    template <class Call>
    void counted(Call call);

    Recording rec_;
    OutputFile file_;
    std::function<void(const Recording&)> follow_;
};

// Feeds a recording's keys back at their points. The inner host keeps the clock, the screen
// and the sound; keys it delivers itself are taken back out until the recording is used up,
// after which it has the keyboard again (the player plays on, a headless run ends).
class ReplayHost final : public ForwardingHost {
  public:
    // The recording must outlive the host.
    ReplayHost(pc::Host& inner, const Recording& recording);
    ReplayHost(pc::Host& inner, Recording&& recording) = delete;

    void wait_until(int64_t t_us) override;
    void poll() override;
    // Throws pc::ProcessExit{2} (with a message) when the game waits for a key at a point
    // where the recording has none: the recording does not belong to this game.
    void wait_key() override;
    void frame_end() override;

    bool used_up() const { return next_ >= rec_.keys.size(); }
    // Calls hand_over just before the game's call calls + 1: the replayed part is over.
    void hand_over_after(int64_t calls, std::function<void()> hand_over) {
        hand_over_calls_ = calls;
        hand_over_ = std::move(hand_over);
    }

  private:
    template <class Call>
    void replayed(Call call);
    void deliver();

    void count();

    const Recording& rec_;
    size_t next_ = 0;
    int64_t calls_ = 0;
    int64_t hand_over_calls_ = -1;
    std::function<void()> hand_over_;
};

// A run kept for resuming (resume.h), for run_recorded: follow gets the recording after every
// call of the game; a resumed game (the replay) is handed over to the player, by hand_over,
// just before call catch_up + 1, where the game it replays was stopped.
struct Resuming {
    std::function<void(const Recording&)> follow;
    int64_t catch_up = -1;
    std::function<void()> hand_over;
};

// Runs the game (main's run) behind host, wrapped in what --replay and --record ask for:
// replay, when given, feeds its keys; --record writes the run with the seed given; resuming,
// when given, follows the run and hands a replayed game over. Returns the game's status, or 3
// when the recording cannot be written. Called by main for every host.
int run_recorded(const Options& options, const Recording* replay, int32_t seed, pc::Host& host,
                 const std::function<int(pc::Host&)>& run, const Resuming* resuming = nullptr);

}  // namespace host
