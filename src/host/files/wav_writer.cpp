/*
 * Writes a WAV in one pass over a stream the caller owns: begin() puts down a header for zero
 * samples, write() appends and counts, and end() goes back to rewrite the header with the real
 * count. They must be called in that order, as the later two use the stream and rate begin()
 * stored.
 */
#include "host/files/wav_writer.h"

#include <cerrno>

namespace host {
namespace {

constexpr long kHeaderBytes = 44;

// Low byte first, as WAV wants, whatever the machine's own byte order.
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, static_cast<uint16_t>(v & 0xFFFF));
    put16(p + 2, static_cast<uint16_t>(v >> 16));
}

bool header(std::FILE* f, int sample_rate, int64_t samples) {
    uint8_t h[kHeaderBytes] = {'R', 'I', 'F', 'F', 0,   0,   0,   0,
                               'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    auto bytes = static_cast<uint32_t>(samples * 2);
    // The RIFF size leaves out its own first 8 bytes: 1000 samples are 2000 data bytes, so 2036
    // here in a file of 2044.
    put32(h + 4, 36 + bytes);
    put32(h + 16, 16);  // format chunk size
    put16(h + 20, 1);   // PCM
    put16(h + 22, 1);   // mono
    put32(h + 24, static_cast<uint32_t>(sample_rate));
    put32(h + 28, static_cast<uint32_t>(sample_rate) * 2);  // bytes a second
    put16(h + 32, 2);                                       // bytes a frame
    put16(h + 34, 16);                                      // bits a sample
    h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
    put32(h + 40, bytes);
    return std::fwrite(h, 1, sizeof h, f) == sizeof h;
}

// A short write need not set errno, so callers clear it first and a leftover zero becomes EIO.
bool failed() {
    if (errno == 0) errno = EIO;
    return false;
}

}  // namespace

bool WavWriter::begin(std::FILE* f, int sample_rate) {
    f_ = f;
    samples_ = 0;
    rate_ = sample_rate;
    errno = 0;
    return header(f_, rate_, 0) || failed();
}

bool WavWriter::write(std::span<const int16_t> samples) {
    // Compared with the room left, before anything is written, so a refused block leaves the file
    // as it was.
    if (static_cast<int64_t>(samples.size()) > kMaxSamples - samples_) {
        errno = EFBIG;
        return false;
    }
    uint8_t buf[8192];
    size_t used = 0;
    errno = 0;
    for (int16_t s : samples) {
        put16(buf + used, static_cast<uint16_t>(s));
        used += 2;
        // The buffer size is even, so a sample is never split across two flushes.
        if (used == sizeof buf) {
            if (std::fwrite(buf, 1, used, f_) != used) return failed();
            used = 0;
        }
    }
    if (used > 0 && std::fwrite(buf, 1, used, f_) != used) return failed();
    samples_ += static_cast<int64_t>(samples.size());
    return true;
}

bool WavWriter::end() {
    errno = 0;
    if (std::fseek(f_, 0, SEEK_SET) != 0 || !header(f_, rate_, samples_) ||
        std::fseek(f_, 0, SEEK_END) != 0 || std::fflush(f_) != 0)
        return failed();
    return true;
}

}  // namespace host
