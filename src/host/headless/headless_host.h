// The headless host: machine time alone (a virtual clock, no wall clock), keys from the key
// script, and the files of a run (sound log, WAV, screen shots and end dumps; --trace is the
// tracing host's). Never sleeps, so the same command gives the same files. Made by main for
// --headless (and when no window can be opened); used by the end-to-end tests through the
// executable.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/files/line_file.h"
#include "host/files/output_file.h"
#include "host/files/wav_writer.h"
#include "host/shared/options.h"
#include "host/shared/scripted_run.h"
#include "platform/host.h"

namespace host {

class SpeakerSynth;

class HeadlessHost final : public pc::Host {
  public:
    explicit HeadlessHost(const Options& options);
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Before the game runs, once main has checked every output: opens --sound-log and --wav.
    // False with a message naming the path that cannot be opened.
    bool open_outputs(std::string& error);

    // After the game: writes the shots, the end dumps and the WAV, and finishes every file
    // (main puts them in place together). Returns status, or 3 when something could not be written
    // (said on standard error). A host destroyed without it leaves every output as it was.
    int finish(int status);

    void wait_until(int64_t t_us) override;
    void poll() override;
    void wait_key() override;
    int64_t key_time_us() override { return run_.machine_us(); }
    void speaker(int64_t t_us, uint16_t hz, uint16_t divisor) override;
    void frame_end() override;

    int64_t frames() const { return run_.frames(); }
    bool keys_left() const { return run_.keys_left(); }

  private:
    void report(const std::string& error);
    void wav_failed(const std::string& error);
    void render_wav(int64_t t_us);

    Options options_;
    ScriptedRun run_;
    int64_t last_speaker_us_ = 0;
    LineFile sound_log_;
    OutputFile wav_;
    std::unique_ptr<SpeakerSynth> synth_;
    WavWriter wav_writer_;
    std::vector<int16_t> samples_;  // at most a second of sound on its way to the WAV
    std::vector<std::pair<std::string, std::vector<uint8_t>>> shots_taken_;  // file, bytes
    bool write_failed_ = false;
};

}  // namespace host
