#include "host/headless_host.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/dumps.h"
#include "host/output_file.h"
#include "host/sound_log.h"
#include "host/speaker_synth.h"
#include "host/trace.h"
#include "host/wav_writer.h"
#include "platform/message_text.h"
#include "platform/services.h"
#include "platform/timing.h"

namespace host {
namespace {

constexpr int kWavRate = 48000;

std::string cannot(const std::string& path) {
    return "cannot write '" + path + "': " + std::strerror(errno);
}

// Opens path for appending and closes it again: creates it when missing, keeps what it holds.
bool writable(const std::string& path, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) {
        error = cannot(path);
        return false;
    }
    std::fclose(f);
    return true;
}

bool open_for_writing(const std::string& path, std::FILE*& f, std::string& error) {
    f = std::fopen(path.c_str(), "wb");
    if (!f) error = cannot(path);
    return f != nullptr;
}

// Flushes and closes f; false when anything written to it was lost.
bool close(std::FILE*& f) {
    if (!f) return true;
    bool ok = !std::ferror(f);
    ok = std::fclose(f) == 0 && ok;
    f = nullptr;
    return ok;
}

}  // namespace

HeadlessHost::HeadlessHost(const Options& options) : options_(options), script_(options_.keys) {
    check_key_script(options_.keys);
    next_key_ = script_.next();
    if (!options_.wav.empty()) {
        synth_ = std::make_unique<SpeakerSynth>(kWavRate, options_.speaker_filter, 100);
        wav_writer_ = std::make_unique<WavWriter>();
    }
}

HeadlessHost::~HeadlessHost() {
    close(trace_);
    close(sound_log_);
}

bool HeadlessHost::open_outputs(std::string& error) {
    if (!options_.trace.empty() && !open_for_writing(options_.trace, trace_, error)) return false;
    if (!options_.sound_log.empty() && !open_for_writing(options_.sound_log, sound_log_, error))
        return false;
    // Written as it is rendered; a FIFO gets the finished file at the end (its sizes are filled
    // in last).
    if (synth_) {
        if (!wav_.open(options_.wav, error)) return false;
        if (!wav_writer_->begin(wav_.stream(), kWavRate)) {
            error = cannot_write(options_.wav);
            return false;
        }
    }
    std::vector<std::string> later = {options_.dump_screen, options_.dump_text, options_.dump_bios};
    for (const auto& shot : options_.shots) later.push_back(shot.second);
    for (const std::string& path : later)
        if (!path.empty() && !writable(path, error)) return false;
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
                   "': the run's sound is longer than a WAV " + "file holds (" +
                   std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min)");
        return;
    }
    while (wav_.is_open() && synth_->rendered_us() < t_us && wav_writer_->samples() < total) {
        samples_.clear();
        synth_->render_until(std::min(t_us, synth_->rendered_us() + 1000000), samples_);
        if (!wav_writer_->write(samples_)) wav_failed(cannot_write(options_.wav));
    }
}

int HeadlessHost::finish(int status) {
    std::string error;
    if (!options_.dump_screen.empty() && !write_screen_dump(options_.dump_screen, error))
        report(error);
    if (!options_.dump_text.empty() && !write_text_dump(options_.dump_text, error)) report(error);
    if (!options_.dump_bios.empty() && !write_bios_dump(options_.dump_bios, error)) report(error);
    if (synth_) {
        render_wav(std::max(now_, last_speaker_us_));
        if (wav_.is_open() && !wav_writer_->end()) wav_failed(cannot_write(options_.wav));
        if (!wav_.commit(error)) report(error);
    }
    if (!close(trace_)) report("cannot write '" + options_.trace + "'");
    if (!close(sound_log_)) report("cannot write '" + options_.sound_log + "'");
    return write_failed_ ? 3 : status;
}

bool HeadlessHost::due(const ScriptKey& k) const {
    switch (k.when) {
        case ScriptKey::When::frame:
            return frames_ >= k.at;
        case ScriptKey::When::time:
            return now_ >= k.at * 1000;
        case ScriptKey::When::blocking:
            return false;
    }
    return false;
}

// Keys go in script order: a key waits for its moment, and every key behind it waits too.
// A key that finds the type-ahead buffer full is lost, as with a real keyboard.
void HeadlessHost::deliver_due() {
    while (next_key_ && due(*next_key_)) {
        pc::push_key(next_key_->character, next_key_->scan);
        next_key_ = script_.next();
    }
}

void HeadlessHost::catch_up() {
    now_ = std::max(now_, pc::clock_us());
}

void HeadlessHost::wait_until(int64_t t_us) {
    if (t_us > now_) now_ = t_us;
    deliver_due();
}

void HeadlessHost::poll() {
    catch_up();
    deliver_due();
}

void HeadlessHost::wait_key() {
    catch_up();
    if (pc::keys_waiting() > 0) return;
    if (!next_key_) {
        std::fprintf(stderr, "korvane: headless: key script ended\n");
        throw pc::ProcessExit{0};
    }
    // Nobody else can make the moment come: the clock jumps to a timed key, a frame key is
    // handed over at once.
    const ScriptKey k = *next_key_;
    if (k.when == ScriptKey::When::time && k.at * 1000 > now_) now_ = k.at * 1000;
    pc::push_key(k.character, k.scan);
    next_key_ = script_.next();
    deliver_due();
}

void HeadlessHost::speaker(int64_t t_us, uint16_t hz, uint16_t divisor) {
    last_speaker_us_ = std::max(last_speaker_us_, t_us);
    if (sound_log_) {
        std::string line = sound_log_line(t_us, hz) + "\n";
        std::fputs(line.c_str(), sound_log_);
    }
    if (synth_) {
        synth_->change(t_us, divisor);
        // Later changes are never stamped earlier, so the sound up to here is settled.
        render_wav(last_speaker_us_);
    }
}

void HeadlessHost::frame_end() {
    ++frames_;
    if (trace_) {
        std::string line = trace_line(frames_) + "\n";
        std::fputs(line.c_str(), trace_);
    }
    for (const auto& shot : options_.shots) {
        std::string error;
        if (shot.first == frames_ && !write_screen_dump(shot.second, error)) report(error);
    }
    catch_up();
    deliver_due();
    if (options_.max_frames >= 0 && frames_ >= options_.max_frames) throw pc::ProcessExit{0};
}

}  // namespace host
