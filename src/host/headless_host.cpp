#include "host/headless_host.h"

#include <algorithm>

#include "host/dumps.h"
#include "host/sound_log.h"
#include "host/speaker_synth.h"
#include "host/trace.h"
#include "platform/services.h"

namespace host {
namespace {

constexpr int kWavRate = 48000;

}  // namespace

HeadlessHost::HeadlessHost(const Options& options)
    : options_(options), keys_(parse_key_script(options.keys)) {
    if (!options_.wav.empty())
        synth_ = std::make_unique<SpeakerSynth>(kWavRate, options_.speaker_filter, 100);
}

HeadlessHost::~HeadlessHost() = default;

bool HeadlessHost::open_outputs(std::string& error) {
    if (!options_.trace.empty() && !trace_.open(options_.trace, error, Delivery::streamed))
        return false;
    if (!options_.sound_log.empty() &&
        !sound_log_.open(options_.sound_log, error, Delivery::streamed))
        return false;
    return true;
}

void HeadlessHost::report(const std::string& error) {
    std::fprintf(stderr, "korvane: %s\n", error.c_str());
    write_failed_ = true;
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
        synth_->render_until(std::max(now_, last_speaker_us_), samples_);
        if (!write_wav(options_.wav, samples_, kWavRate)) report(cannot_write(options_.wav));
    }
    if (!trace_.commit(error)) report(error);
    if (!sound_log_.commit(error)) report(error);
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
    while (next_ < keys_.size() && due(keys_[next_])) {
        pc::push_key(keys_[next_].character, keys_[next_].scan);
        ++next_;
    }
}

void HeadlessHost::wait_until(int64_t t_us) {
    if (t_us > now_) now_ = t_us;
    deliver_due();
}

void HeadlessHost::poll() {
    deliver_due();
}

void HeadlessHost::wait_key() {
    if (pc::keys_waiting() > 0) return;
    if (next_ >= keys_.size()) {
        std::fprintf(stderr, "korvane: headless: key script ended\n");
        throw pc::ProcessExit{0};
    }
    // Nobody else can make the moment come: the clock jumps to a timed key, a frame key is
    // handed over at once.
    const ScriptKey& k = keys_[next_];
    if (k.when == ScriptKey::When::time && k.at * 1000 > now_) now_ = k.at * 1000;
    pc::push_key(k.character, k.scan);
    ++next_;
    deliver_due();
}

void HeadlessHost::speaker(int64_t t_us, uint16_t hz, uint16_t divisor) {
    last_speaker_us_ = std::max(last_speaker_us_, t_us);
    if (sound_log_.is_open()) {
        std::string line = sound_log_line(t_us, hz) + "\n";
        std::fputs(line.c_str(), sound_log_.stream());
    }
    if (synth_) synth_->change(t_us, divisor);
}

void HeadlessHost::frame_end() {
    ++frames_;
    if (trace_.is_open()) {
        std::string line = trace_line(frames_) + "\n";
        std::fputs(line.c_str(), trace_.stream());
    }
    // Taken now, put in place with the other files at the end.
    for (const auto& [frame, file] : options_.shots) {
        if (frame != frames_) continue;
        std::vector<uint8_t> bytes;
        std::string error;
        if (screen_dump(file, bytes, error))
            shots_taken_.emplace_back(file, std::move(bytes));
        else
            report(error);
    }
    deliver_due();
    if (options_.max_frames >= 0 && frames_ >= options_.max_frames) throw pc::ProcessExit{0};
}

}  // namespace host
