#include "host/headless_host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/dumps.h"
#include "host/sound_log.h"
#include "host/speaker_synth.h"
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

}  // namespace

HeadlessHost::HeadlessHost(const Options& options) : options_(options), keys_(options.script) {
    if (!options_.wav.empty())
        synth_ = std::make_unique<SpeakerSynth>(kWavRate, options_.speaker_filter, 100);
}

HeadlessHost::~HeadlessHost() = default;

bool HeadlessHost::open_outputs(std::string& error) {
    if (!options_.sound_log.empty() && !sound_log_.open(options_.sound_log, error)) return false;
    std::vector<std::string> later = {options_.dump_screen, options_.dump_text, options_.dump_bios,
                                      options_.wav};
    for (const auto& shot : options_.shots) later.push_back(shot.second);
    for (const std::string& path : later)
        if (!path.empty() && !writable(path, error)) return false;
    return true;
}

void HeadlessHost::report(const std::string& error) {
    std::fprintf(stderr, "korvane: %s\n", error.c_str());
    write_failed_ = true;
}

int HeadlessHost::finish(int status) {
    std::string error;
    if (!options_.dump_screen.empty() && !write_screen_dump(options_.dump_screen, error))
        report(error);
    if (!options_.dump_text.empty() && !write_text_dump(options_.dump_text, error)) report(error);
    if (!options_.dump_bios.empty() && !write_bios_dump(options_.dump_bios, error)) report(error);
    if (synth_) {
        synth_->render_until(std::max(now_, last_speaker_us_), samples_);
        errno = 0;
        if (!write_wav(options_.wav, samples_, kWavRate)) report(cannot(options_.wav));
    }
    if (!sound_log_.close(error)) report(error);
    return write_failed_ ? 3 : status;
}

void HeadlessHost::catch_up() {
    now_ = std::max(now_, pc::clock_us());
}

void HeadlessHost::wait_until(int64_t t_us) {
    if (t_us > now_) now_ = t_us;
    keys_.deliver_due(frames_, now_);
}

void HeadlessHost::poll() {
    catch_up();
    keys_.deliver_due(frames_, now_);
}

void HeadlessHost::wait_key() {
    catch_up();
    if (pc::keys_waiting() > 0) return;
    if (!keys_.give_next(frames_, now_)) {
        std::fprintf(stderr, "korvane: headless: key script ended\n");
        throw pc::ProcessExit{0};
    }
}

void HeadlessHost::speaker(int64_t t_us, uint16_t hz, uint16_t divisor) {
    last_speaker_us_ = std::max(last_speaker_us_, t_us);
    sound_log_.write(sound_log_line(t_us, hz));
    if (synth_) synth_->change(t_us, divisor);
}

void HeadlessHost::frame_end() {
    ++frames_;
    for (const auto& shot : options_.shots) {
        std::string error;
        if (shot.first == frames_ && !write_screen_dump(shot.second, error)) report(error);
    }
    catch_up();
    keys_.deliver_due(frames_, now_);
    if (options_.max_frames >= 0 && frames_ >= options_.max_frames) throw pc::ProcessExit{0};
}

}  // namespace host
