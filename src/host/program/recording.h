// Recordings as files: read for --replay, written for --record, and the run wrapped in the
// recording and replaying hosts (host/shared/recording_hosts.h) as the command line asks.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "host/shared/options.h"
#include "host/shared/recording.h"
#include "platform/host_calls.h"

namespace host {

// Reads a recording a line at a time. False, with a message naming the file (and the line),
// when the file cannot be read, is not a recording, is of another version, is damaged, is
// larger than kMaxRecordingBytes or has a line longer than kMaxRecordingLine.
bool load_recording(const std::string& path, Recording& out, std::string& error);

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
