/*
 * Saves a game's keys as text, each tied to the number of the host call during which it arrived,
 * and plays them back at the same calls. Both hosts wrap an inner host and count wait_until, poll,
 * wait_key and frame_end alike, so the count serves as the clock and replay does not depend on
 * real time. Recording gathers in memory and is written out by finish; load_recording reads the
 * file, parse_recording checks it, and ReplayHost hands the keys over until they are used up.
 * run_recorded stacks the hosts around the one it is given.
 */
#include "host/recording.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/message_text.h"
#include "platform/services.h"

namespace host {

namespace {

constexpr char kMagic[] = "korvane-recording";
constexpr int kVersion = 1;
constexpr size_t kMaxBytes = 64u << 20;  // a recording of days of play is far smaller

// The tail moves on as keys enter the type-ahead buffer, so its value before a call marks where
// that call's keys begin.
int tail_slot() {
    return pc::bios_word(pc::kBiosKbdTail);
}

bool known_adapter(int code) {
    switch (static_cast<pc::Adapter>(code)) {
        case pc::Adapter::none:
        case pc::Adapter::cga:
        case pc::Adapter::mcga:
        case pc::Adapter::ega:
        case pc::Adapter::ega64:
        case pc::Adapter::egamono:
        case pc::Adapter::ibm8514:
        case pc::Adapter::hercules:
        case pc::Adapter::att400:
        case pc::Adapter::vga:
        case pc::Adapter::pc3270:
            return true;
    }
    return false;
}

// A whole decimal number in [lo, hi], nothing else.
bool number(const std::string& word, int64_t lo, int64_t hi, int64_t& out) {
    // At most 18 characters, sign included, keeps v below 10^18, so the sum cannot overflow an
    // int64_t. On every failure out stays as it was.
    if (word.empty() || word.size() > 18) return false;
    size_t i = word[0] == '-' ? 1 : 0;
    if (i == word.size()) return false;
    int64_t v = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
        v = v * 10 + (word[i] - '0');
    }
    if (word[0] == '-') v = -v;
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

std::string recording_text(const Recording& r) {
    std::ostringstream s;
    s << kMagic << ' ' << kVersion << '\n';
    s << "seed " << r.seed << '\n';
    s << "adapter " << static_cast<int>(r.adapter) << '\n';
    for (const RecordedKey& k : r.keys)
        s << "key " << k.call << ' ' << int(k.character) << ' ' << int(k.scan) << '\n';
    s << "end " << r.calls << '\n';
    return s.str();
}

// Fills a local Recording and moves it to out only when the whole text has passed, so a failed
// parse leaves out untouched and error set.
bool parse_recording(const std::string& text, const std::string& name, Recording& out,
                     std::string& error) {
    Recording r;
    std::istringstream in(text);
    std::string line;
    int line_no = 0;
    bool have_seed = false, have_end = false;
    auto bad = [&](const std::string& why) {
        error = "'" + name + "' line " + std::to_string(line_no) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (line_no == 1) {
            int64_t version = 0;
            if (w.size() != 2 || w[0] != kMagic || !number(w[1], 0, 1 << 30, version)) {
                error = "'" + name + "' is not a korvane recording";
                return false;
            }
            if (version != kVersion) {
                error = "'" + name + "' is a recording of version " + w[1] +
                        "; this korvane reads version " + std::to_string(kVersion);
                return false;
            }
            continue;
        }
        // The empty test must come first, as w[0] is read next. Blank and '#' lines are skipped
        // before the end check, so they may still follow the end line.
        if (w.empty() || w[0][0] == '#') continue;
        if (have_end) return bad("nothing may follow the end line");
        int64_t a = 0, b = 0, c = 0;
        if (w[0] == "seed") {
            if (w.size() != 2 || !number(w[1], 0, 65535, a)) return bad("seed must be 0..65535");
            r.seed = static_cast<int32_t>(a);
            have_seed = true;
        } else if (w[0] == "adapter") {
            if (w.size() != 2 || !number(w[1], -32768, 32767, a) || !known_adapter(int(a)))
                return bad("unknown adapter");
            r.adapter = static_cast<pc::Adapter>(a);
        } else if (w[0] == "key") {
            // Calls count from 1 and may repeat but not fall, since replay walks the keys once in
            // order: after a key at call 7 another at 7 passes, one at 6 is refused.
            int64_t last = r.keys.empty() ? 1 : r.keys.back().call;
            if (w.size() != 4 || !number(w[1], 1, INT64_MAX / 4, a) || !number(w[2], 0, 255, b) ||
                !number(w[3], 0, 255, c))
                return bad("a key is 'key CALL CHARACTER SCAN'");
            if (a < last) return bad("keys out of order");
            r.keys.push_back(RecordedKey{a, uint8_t(b), uint8_t(c)});
        } else if (w[0] == "end") {
            int64_t last = r.keys.empty() ? 0 : r.keys.back().call;
            if (w.size() != 2 || !number(w[1], last, INT64_MAX / 4, a))
                return bad("the end line gives the number of host calls");
            r.calls = a;
            have_end = true;
        } else {
            return bad("unknown line '" + pc::message_text(w[0]) + "'");
        }
    }
    if (line_no == 0) {
        error = "'" + name + "' is not a korvane recording";
        return false;
    }
    if (!have_seed) return bad("no seed line");
    if (!have_end) return bad("the recording is cut short (no end line)");
    out = std::move(r);
    return true;
}

bool load_recording(const std::string& path, Recording& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buf[65536];
    // The last read usually comes up short and fails, yet gcount still tells what arrived: 70000
    // bytes come as 65536 and then 4464.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        // Checked per block, so an endless source is given up soon after 64 MiB instead of filling
        // memory.
        if (text.size() > kMaxBytes) {
            error = "'" + path + "' is too large to be a korvane recording";
            return false;
        }
    }
    if (in.bad()) {  // a directory, say: it opens, but cannot be read
        error = "cannot read '" + path + "': " + std::strerror(errno);
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        error = "'" + path + "' is not a korvane recording";
        return false;
    }
    return parse_recording(text, path, out, error);
}

// ---- recording

RecordingHost::RecordingHost(pc::Host& inner, int32_t seed, pc::Adapter adapter)
    : ForwardingHost(inner) {
    rec_.seed = seed;
    rec_.adapter = adapter;
}

RecordingHost::~RecordingHost() {
    if (file_) std::fclose(file_);
}

// Opened before the game runs, so that an unwritable path shows at once; "wb" also empties an
// existing file, and nothing is written until finish.
bool RecordingHost::open(const std::string& path, std::string& error) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

bool RecordingHost::finish(std::string& error) {
    if (!file_) return true;
    std::string text = recording_text(rec_);
    bool ok = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
    // fclose stands left of && so that the file is closed even after a short write; it also
    // flushes, so its failure counts as a write error.
    ok = std::fclose(file_) == 0 && ok;
    // Null keeps the destructor from closing the file again and makes a second finish succeed
    // without doing anything.
    file_ = nullptr;
    if (!ok) error = "cannot write '" + path_ + "': " + std::strerror(errno);
    return ok;
}

template <class Call>
void RecordingHost::counted(Call call) {
    // Counted before the call, so the first call is 1 and a call that ends the run by throwing is
    // still in the total.
    int64_t n = ++rec_.calls;
    int before = tail_slot();
    // A run ended inside the call (the window closed) keeps the keys that came before.
    call();
    // The keys that entered the buffer during the call.
    for (auto [character, scan] : pc::keys_from_slot(before))
        rec_.keys.push_back(RecordedKey{n, character, scan});
}

void RecordingHost::wait_until(int64_t t_us) {
    counted([&] { inner_.wait_until(t_us); });
}
void RecordingHost::poll() {
    counted([&] { inner_.poll(); });
}
void RecordingHost::wait_key() {
    counted([&] { inner_.wait_key(); });
}
void RecordingHost::frame_end() {
    counted([&] { inner_.frame_end(); });
}

// ---- replay

ReplayHost::ReplayHost(pc::Host& inner, Recording recording)
    : ForwardingHost(inner), rec_(std::move(recording)) {}

// Several keys may share a call, hence the loop; it stops at the first key meant for a later call.
void ReplayHost::deliver() {
    while (next_ < rec_.keys.size() && rec_.keys[next_].call == calls_) {
        pc::push_key(rec_.keys[next_].character, rec_.keys[next_].scan);
        ++next_;
    }
}

template <class Call>
void ReplayHost::replayed(Call call) {
    ++calls_;
    if (used_up()) {
        call();
        return;
    }
    int before = tail_slot();
    call();
    // The inner host's own keys are not part of the recorded game.
    pc::set_bios_word(pc::kBiosKbdTail, static_cast<uint16_t>(before));
    // Only after the tail is put back, or the recorded keys would be wiped along with the inner
    // host's.
    deliver();
}

void ReplayHost::wait_until(int64_t t_us) {
    replayed([&] { inner_.wait_until(t_us); });
}

void ReplayHost::poll() {
    replayed([&] { inner_.poll(); });
}

void ReplayHost::frame_end() {
    replayed([&] { inner_.frame_end(); });
}

void ReplayHost::wait_key() {
    if (used_up()) {
        ++calls_;
        inner_.wait_key();
        return;
    }
    // replayed adds 1 to calls_, so the awaited key must belong to calls_ + 1: with calls_ at 41,
    // a key of call 42 is delivered, while one of call 50 ends the run through ProcessExit{2}, as
    // this wait would bring no key.
    if (rec_.keys[next_].call != calls_ + 1) {
        std::fprintf(stderr,
                     "korvane: replay: the game waits for a key where the recording has none "
                     "(host call %lld); the recording does not fit this game\n",
                     static_cast<long long>(calls_ + 1));
        throw pc::ProcessExit{2};
    }
    // The key is there at once; the inner host still looks at its window and screen.
    replayed([&] { inner_.poll(); });
}

// ---- both, around a host

int run_recorded(const Options& options, const Recording* replay, int32_t seed, pc::Host& host,
                 const std::function<int(pc::Host&)>& run) {
    pc::Host* h = &host;
    // Both hosts live here until run returns; recording is declared last and so destroyed first,
    // while the host it wraps still exists.
    std::optional<ReplayHost> replaying;
    if (replay) h = &replaying.emplace(*h, *replay);
    std::optional<RecordingHost> recording;
    std::string error;
    if (!options.record.empty()) {
        // Wraps h, which is the replaying host if there is one, so a replayed game can itself be
        // recorded.
        recording.emplace(*h, seed, pc::machine().adapter);
        if (!recording->open(options.record, error)) {
            std::fprintf(stderr, "korvane: %s\n", error.c_str());
            return 3;
        }
        h = &*recording;
    }
    int status = run(*h);
    // A recording that cannot be written turns whatever status run gave into 3.
    if (recording && !recording->finish(error)) {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        status = 3;
    }
    return status;
}

}  // namespace host
