#include "host/headless/headless_host.h"

#include <algorithm>
#include <cstdio>

#include "host/files/dumps.h"
#include "host/files/output_file.h"
#include "host/shared/sound_log.h"
#include "host/shared/speaker_synth.h"
#include "platform/host_calls.h"

namespace host {
namespace {

constexpr int kWavRate = 48000;

}  // namespace

HeadlessHost::HeadlessHost(const Options& options)
    : options_(options), run_(options.script, options.max_frames) {
    if (!options_.wav.empty())
        synth_ = std::make_unique<SpeakerSynth>(kWavRate, options_.speaker_filter, 100);
}

HeadlessHost::~HeadlessHost() = default;

bool HeadlessHost::open_outputs(std::string& error) {
    if (!options_.sound_log.empty() && !sound_log_.open(options_.sound_log, error)) return false;
    // Written as it is rendered; a FIFO gets the finished file at the end (its sizes are filled
    // in last).
    if (synth_) {
        if (!wav_.open(options_.wav, error)) return false;
        if (!wav_writer_.begin(wav_.stream(), kWavRate)) {
            error = cannot_write(options_.wav);
            return false;
        }
    }
    return true;
}

void HeadlessHost::report(const std::string& error) {
    std::fprintf(stderr, "korvane: %s\n", error.c_str());
    write_failed_ = true;
}

void HeadlessHost::wav_failed(const std::string& error) {
    report(error);
    wav_.discard();
}

// Renders the speaker up to t_us into the WAV a second at a time, so that neither a long run
// nor a jump of the clock holds more than a second of sound in memory.
void HeadlessHost::render_wav(int64_t t_us) {
    if (!wav_.is_open()) return;
    int64_t total = synth_->samples_until(t_us);
    if (total > WavWriter::kMaxSamples) {
        int64_t minutes = WavWriter::kMaxSamples / kWavRate / 60;
        wav_failed("cannot write '" + pc::message_text(options_.wav, 120) +
                   "': the run's sound is longer than a WAV file holds (" +
                   std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min)");
        return;
    }
    while (wav_.is_open() && wav_writer_.samples() < total) {
        samples_.clear();
        synth_->render_until(std::min(t_us, synth_->rendered_us() + 1000000), samples_);
        if (!wav_writer_.write(samples_)) wav_failed(cannot_write(options_.wav));
    }
}

int HeadlessHost::finish(int status) {
    std::string error;
    for (const auto& [file, bytes] : shots_taken_)
        if (!write_output(file, bytes.data(), bytes.size(), error)) report(error);
    if (!options_.dump_screen.empty() && !write_screen_dump(options_.dump_screen, error))
        report(error);
    if (!options_.dump_text.empty() && !write_text_dump(options_.dump_text, error)) report(error);
    if (!options_.dump_bios.empty() && !write_bios_dump(options_.dump_bios, error)) report(error);
    if (synth_) {
        render_wav(std::max(run_.machine_us(), last_speaker_us_));
        if (wav_.is_open() && !wav_writer_.end()) wav_failed(cannot_write(options_.wav));
        if (!wav_.commit(error)) report(error);
    }
    if (!sound_log_.close(error)) report(error);
    return write_failed_ ? 3 : status;
}

void HeadlessHost::wait_until(int64_t t_us) {
    run_.wait_until(t_us);
}

void HeadlessHost::poll() {
    run_.poll();
}

void HeadlessHost::wait_key() {
    if (!run_.wait_key()) {
        std::fprintf(stderr, "korvane: headless: key script ended\n");
        throw pc::ProcessExit{0};
    }
}

void HeadlessHost::speaker(int64_t t_us, uint16_t hz, uint16_t divisor) {
    last_speaker_us_ = std::max(last_speaker_us_, t_us);
    sound_log_.write(sound_log_line(t_us, hz));
    if (synth_) {
        synth_->change(t_us, divisor);
        // Later changes are never stamped earlier, so the sound up to here is settled.
        render_wav(last_speaker_us_);
    }
}

void HeadlessHost::frame_end() {
    const bool last = run_.frame_end();
    // Taken now, put in place with the other files at the end.
    for (const auto& [frame, file] : options_.shots) {
        if (frame != run_.frames()) continue;
        std::vector<uint8_t> bytes;
        std::string error;
        if (screen_dump(file, bytes, error))
            shots_taken_.emplace_back(file, std::move(bytes));
        else
            report(error);
    }
    if (last) throw pc::ProcessExit{0};
}

}  // namespace host
