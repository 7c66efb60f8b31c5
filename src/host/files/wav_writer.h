// A 16-bit mono PCM WAV written as it is rendered: the header first with its sizes open, the
// samples as they come, the sizes filled in at the end. Memory stays the same however long
// the run. Used by the headless host for --wav.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>

namespace host {

class WavWriter {
  public:
    // The most samples a WAV holds: its sizes are 32-bit byte counts (about 12 h 25 min at
    // 48000 Hz).
    static constexpr int64_t kMaxSamples = (0xFFFFFFFFll - 36) / 2;

    // Starts the file on f, which must be seekable and stays the caller's. False (errno set)
    // when it cannot be written.
    bool begin(std::FILE* f, int sample_rate);
    // Appends samples; false when they cannot be written or would pass kMaxSamples.
    bool write(std::span<const int16_t> samples);
    // Fills in the sizes. False (errno set) when the file cannot be written.
    bool end();

    int64_t samples() const { return samples_; }

  private:
    std::FILE* f_ = nullptr;
    int rate_ = 0;
    int64_t samples_ = 0;
};

}  // namespace host
