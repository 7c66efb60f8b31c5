#include "host/program/recording.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string_view>

#include "host/shared/key_delivery.h"
#include "host/shared/limited_read.h"
#include "host/shared/plain_text.h"
#include "platform/host_calls.h"

namespace host {

namespace {

constexpr char kMagic[] = "korvane-recording";
constexpr int kVersion = 1;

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

// A whole decimal number in [lo, hi] as --record writes it (no sign but '-', no leading
// zeros, at most 19 digits), nothing else.
bool number(std::string_view word, int64_t lo, int64_t hi, int64_t& out) {
    bool negative = !word.empty() && word[0] == '-';
    std::string_view digits = word.substr(negative ? 1 : 0);
    if (!digits.empty() && digits[0] == '0' && (digits.size() > 1 || negative)) return false;
    std::optional<int64_t> v = decimal(digits, 19, 0, INT64_MAX);
    if (!v) return false;
    int64_t value = negative ? -*v : *v;
    if (value < lo || value > hi) return false;
    out = value;
    return true;
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A line's words, split where there is blank space; a fifth word already says the line has
// too many.
struct Words {
    static constexpr size_t kMost = 5;
    std::string_view w[kMost];
    size_t n = 0;

    explicit Words(std::string_view line) {
        size_t i = 0;
        while (n < kMost) {
            while (i < line.size() && blank(line[i])) ++i;
            if (i == line.size()) break;
            size_t start = i;
            while (i < line.size() && !blank(line[i])) ++i;
            w[n++] = line.substr(start, i - start);
        }
    }
};

std::string too_large(std::string_view name) {
    return quoted(name) + " is larger than a korvane recording may be (" +
           std::to_string(kMaxRecordingBytes >> 20) + " MiB)";
}

// Reads a recording a line at a time: the file is never held whole, and a line is looked at
// only once it is known to be short enough.
class Parser {
  public:
    explicit Parser(std::string_view name) : name_(name) {}

    // False, with the message, at the first line that is wrong.
    bool line(std::string_view text, std::string& error) {
        ++line_no_;
        if (text.size() > kMaxRecordingLine)
            return bad(error, "longer than " + std::to_string(kMaxRecordingLine) + " characters");
        if (text.find('\0') != std::string_view::npos) return bad(error, "a NUL byte");
        Words w(text);
        if (line_no_ == 1) return header(w, error);
        if (w.n == 0 || w.w[0][0] == '#') return true;
        if (have_end_) return bad(error, "nothing may follow the end line");
        int64_t a = 0, b = 0, c = 0;
        if (w.w[0] == "seed") {
            if (have_seed_) return bad(error, "a second seed line");
            if (w.n != 2 || !number(w.w[1], 0, 65535, a))
                return bad(error, "seed must be 0..65535");
            r_.seed = static_cast<int32_t>(a);
            have_seed_ = true;
        } else if (w.w[0] == "adapter") {
            if (have_adapter_) return bad(error, "a second adapter line");
            if (w.n != 2 || !number(w.w[1], -32768, 32767, a) || !known_adapter(int(a)))
                return bad(error, "unknown adapter");
            r_.adapter = static_cast<pc::Adapter>(a);
            have_adapter_ = true;
        } else if (w.w[0] == "machine") {
            if (have_machine_) return bad(error, "a second machine line");
            if (w.n != 2 || !pc::machine_kind_from_name(std::string(w.w[1]), r_.machine))
                return bad(error, "the machine is pc, turbo, at or instant");
            have_machine_ = true;
        } else if (w.w[0] == "key") {
            int64_t last = r_.keys.empty() ? 1 : r_.keys.back().call;
            if (w.n != 4 || !number(w.w[1], 1, INT64_MAX / 4, a) || !number(w.w[2], 0, 255, b) ||
                !number(w.w[3], 0, 255, c))
                return bad(error, "a key is 'key CALL CHARACTER SCAN'");
            if (a < last) return bad(error, "keys out of order");
            r_.keys.push_back(RecordedKey{a, uint8_t(b), uint8_t(c)});
        } else if (w.w[0] == "end") {
            int64_t last = r_.keys.empty() ? 0 : r_.keys.back().call;
            if (w.n != 2 || !number(w.w[1], last, INT64_MAX / 4, a))
                return bad(error, "the end line gives the number of host calls");
            r_.calls = a;
            have_end_ = true;
        } else {
            return bad(error, "unknown line '" + pc::message_text(w.w[0]) + "'");
        }
        return true;
    }

    // After the last line: false, with the message, when the recording is not complete.
    bool finish(Recording& out, std::string& error) {
        if (line_no_ == 0) return foreign(error);
        if (!have_seed_) return bad(error, "no seed line");
        if (!have_end_) return bad(error, "the recording is cut short (no end line)");
        out = std::move(r_);
        return true;
    }

  private:
    bool foreign(std::string& error) const {
        error = quoted(name_) + " is not a korvane recording";
        return false;
    }

    bool header(const Words& w, std::string& error) {
        int64_t version = 0;
        if (w.n != 2 || w.w[0] != kMagic || !number(w.w[1], 0, 1 << 30, version))
            return foreign(error);
        if (version != kVersion) {
            error = quoted(name_) + " is a recording of version " + std::to_string(version) +
                    "; this korvane reads version " + std::to_string(kVersion);
            return false;
        }
        return true;
    }

    bool bad(std::string& error, const std::string& why) const {
        error = quoted(name_) + " line " + std::to_string(line_no_) + ": " + why;
        return false;
    }

    std::string_view name_;
    Recording r_;
    int64_t line_no_ = 0;
    bool have_seed_ = false, have_adapter_ = false, have_machine_ = false, have_end_ = false;
};

}  // namespace

std::string recording_text(const Recording& r) {
    std::ostringstream s;
    s << kMagic << ' ' << kVersion << '\n';
    s << "seed " << r.seed << '\n';
    s << "adapter " << static_cast<int>(r.adapter) << '\n';
    s << "machine " << pc::machine_kind_name(r.machine) << '\n';
    s << recording_tail(r, 0);
    return s.str();
}

std::string recording_tail(const Recording& r, size_t first) {
    std::ostringstream s;
    for (size_t i = first; i < r.keys.size(); ++i) {
        const RecordedKey& k = r.keys[i];
        s << "key " << k.call << ' ' << int(k.character) << ' ' << int(k.scan) << '\n';
    }
    s << "end " << r.calls << '\n';
    return s.str();
}

bool parse_recording(std::string_view text, std::string_view name, Recording& out,
                     std::string& error) {
    Parser p(name);
    if (text.size() > kMaxRecordingBytes) {
        error = too_large(name);
        return false;
    }
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!p.line(line, error)) return false;
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return p.finish(out, error);
}

bool load_recording(const std::string& path, Recording& out, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read " + quoted(path) + ": " + std::strerror(errno);
        return false;
    }
    Parser p(path);
    std::string line;  // never longer than a line may be, and one more
    auto lines = [&](std::string_view piece) {
        while (!piece.empty()) {
            size_t nl = piece.find('\n');
            size_t upto = nl == std::string_view::npos ? piece.size() : nl;
            size_t room = kMaxRecordingLine + 1 - std::min(line.size(), kMaxRecordingLine + 1);
            line.append(piece.substr(0, std::min(upto, room)));
            piece.remove_prefix(upto);
            if (nl != std::string_view::npos) {
                if (!p.line(line, error)) return false;
                line.clear();
                piece.remove_prefix(1);
            } else if (line.size() > kMaxRecordingLine) {
                return p.line(line, error);  // says it is too long, with its number
            }
        }
        return true;
    };
    LimitedRead read = read_limited(f, kMaxRecordingBytes, lines);
    int why = errno;
    std::fclose(f);
    bool ok = read == LimitedRead::ok;
    if (read == LimitedRead::too_large) error = too_large(path);
    if (read == LimitedRead::failed)  // a directory, say: it opens, but cannot be read
        error = "cannot read " + quoted(path) + ": " + std::strerror(why);
    if (ok && !line.empty()) ok = p.line(line, error);
    return ok && p.finish(out, error);
}

// ---- recording

RecordingHost::RecordingHost(pc::Host& inner, int32_t seed, pc::Adapter adapter,
                             pc::MachineKind machine)
    : ForwardingHost(inner) {
    rec_.seed = seed;
    rec_.adapter = adapter;
    rec_.machine = machine;
}

RecordingHost::~RecordingHost() = default;

bool RecordingHost::open(const std::string& path, std::string& error) {
    return file_.open(path, error);
}

bool RecordingHost::finish(std::string& error) {
    if (!file_.is_open()) return true;
    std::string text = recording_text(rec_);
    if (std::fwrite(text.data(), 1, text.size(), file_.stream()) != text.size()) {
        error = cannot_write(file_.name());
        file_.discard();
        return false;
    }
    return file_.commit(error);
}

namespace {

// The keys the host inside delivers during one call, as they go into the buffer.
class KeysNoted final : public KeyTap {
  public:
    std::vector<pc::BufferedKey> keys;

  private:
    bool take(uint8_t character, uint8_t scan) override {
        if (!pass(character, scan)) return false;  // lost: the game never sees it
        keys.emplace_back(character, scan);
        return true;
    }
};

// The keys the host inside delivers during one call, held back from the buffer: they are not
// part of the recorded game.
class KeysHeldBack final : public KeyTap {
  public:
    // The run ended inside the call: the keys go where the host typed them after all.
    void let_through() {
        for (auto [character, scan] : keys_) pass(character, scan);
    }

  private:
    bool take(uint8_t character, uint8_t scan) override {
        keys_.emplace_back(character, scan);
        return true;
    }
    std::vector<pc::BufferedKey> keys_;
};

}  // namespace

template <class Call>
void RecordingHost::counted(Call call) {
    int64_t n = ++rec_.calls;
    KeysNoted noted;
    // A run ended inside the call (the window closed) keeps the keys of the calls before.
    call();
    for (auto [character, scan] : noted.keys) rec_.keys.push_back(RecordedKey{n, character, scan});
    if (follow_) follow_(rec_);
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

ReplayHost::ReplayHost(pc::Host& inner, const Recording& recording)
    : ForwardingHost(inner), rec_(recording) {}

void ReplayHost::deliver() {
    while (next_ < rec_.keys.size() && rec_.keys[next_].call == calls_) {
        deliver_key(rec_.keys[next_].character, rec_.keys[next_].scan);
        ++next_;
    }
}

void ReplayHost::count() {
    ++calls_;
    if (hand_over_ && calls_ == hand_over_calls_ + 1) {
        auto hand_over = std::move(hand_over_);
        hand_over_ = nullptr;
        hand_over();
    }
}

template <class Call>
void ReplayHost::replayed(Call call) {
    count();
    if (used_up()) {
        call();
        return;
    }
    {
        KeysHeldBack held;
        try {
            call();
        } catch (...) {
            held.let_through();
            throw;
        }
    }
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
        count();
        inner_.wait_key();
        return;
    }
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
                 const std::function<int(pc::Host&)>& run, const Resuming* resuming) {
    pc::Host* h = &host;
    std::optional<ReplayHost> replaying;
    if (replay) {
        h = &replaying.emplace(*h, *replay);
        if (resuming && resuming->hand_over)
            replaying->hand_over_after(resuming->catch_up, resuming->hand_over);
    }
    std::optional<RecordingHost> recording;
    std::string error;
    if (!options.record.empty() || (resuming && resuming->follow)) {
        recording.emplace(*h, seed, pc::machine_adapter(), pc::machine_kind());
        if (!options.record.empty() && !recording->open(options.record, error)) {
            std::fprintf(stderr, "korvane: %s\n", error.c_str());
            return 3;
        }
        if (resuming) recording->after_each_call(resuming->follow);
        h = &*recording;
    }
    int status = run(*h);
    if (recording && !recording->finish(error)) {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        status = 3;
    }
    return status;
}

}  // namespace host
