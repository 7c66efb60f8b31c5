// The window's sharp scaling done on the CPU: the emulated screen blown up to the size it takes
// in the window in one pass, as whole pixels by nearest with, at each boundary between two
// emulated pixels, at most one window column (row) that blends the two. It gives what a nearest
// step to the next whole multiple and a linear step down to the window give on a graphics card,
// so the picture is the same on either path. Used by the window's presenter; no SDL here.
#pragma once
#include <cstdint>
#include <vector>

namespace host {

class SharpScaler {
  public:
    // Scales the src_w x src_h picture src (0x00RRGGBB) to dst_w x dst_h into dst, whose rows
    // are pitch pixels apart. The tables are kept while the sizes stay.
    void scale(const uint32_t* src, int src_w, int src_h, uint32_t* dst, int dst_w, int dst_h,
               int pitch);
    // The same for only the window rows that take colour from source rows first..last-1, the
    // rest of dst left as it is: what a change to those rows changes. Gives those window rows
    // as y0..y1-1 (none when y0 == y1).
    void scale_rows(const uint32_t* src, int src_w, int src_h, uint32_t* dst, int dst_w, int dst_h,
                    int pitch, int first, int last, int& y0, int& y1);

  private:
    // Where each window column (row) takes its colour from: source pixel a, blended towards
    // pixel a + 1 by weight/256 (0: a alone).
    struct Tap {
        uint16_t a;
        uint16_t weight;
    };
    static void make_taps(std::vector<Tap>& taps, int src, int dst);
    void fit(int src_w, int src_h, int dst_w, int dst_h);

    int src_w_ = 0, src_h_ = 0, dst_w_ = 0, dst_h_ = 0;
    std::vector<Tap> cols_, rows_;
    std::vector<uint32_t> wide_;  // every source row scaled across, src_h rows of dst_w
};

}  // namespace host
