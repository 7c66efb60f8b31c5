#include "host/sdl/sharp_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {

namespace {

// a towards b by w/256, all three channels at once (two in one word, then green).
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t rb = (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    uint32_t g = (((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
    return rb | g;
}

}  // namespace

void SharpScaler::make_taps(std::vector<Tap>& taps, int src, int dst) {
    taps.resize(static_cast<size_t>(dst));
    // The whole multiple at or above the window's size, then linear sampling down from it: a
    // sample falls between two source pixels only near their boundary.
    int k = std::max(1, (dst + src - 1) / src);
    double big = static_cast<double>(k) * src;
    for (int x = 0; x < dst; ++x) {
        double u = (x + 0.5) * big / dst - 0.5;
        int i = std::clamp(static_cast<int>(std::floor(u)), 0, k * src - 1);
        int p0 = i / k;
        int p1 = std::min(i + 1, k * src - 1) / k;
        int w = p0 == p1 ? 0 : std::clamp(static_cast<int>(std::lround((u - i) * 256)), 0, 255);
        taps[static_cast<size_t>(x)] = Tap{static_cast<uint16_t>(p0), static_cast<uint16_t>(w)};
    }
}

void SharpScaler::fit(int src_w, int src_h, int dst_w, int dst_h) {
    if (src_w == src_w_ && src_h == src_h_ && dst_w == dst_w_ && dst_h == dst_h_) return;
    make_taps(cols_, src_w, dst_w);
    make_taps(rows_, src_h, dst_h);
    wide_.resize(static_cast<size_t>(src_h) * dst_w);
    src_w_ = src_w;
    src_h_ = src_h;
    dst_w_ = dst_w;
    dst_h_ = dst_h;
}

void SharpScaler::scale(const uint32_t* src, int src_w, int src_h, uint32_t* dst, int dst_w,
                        int dst_h, int pitch) {
    int y0 = 0, y1 = 0;
    scale_rows(src, src_w, src_h, dst, dst_w, dst_h, pitch, 0, src_h, y0, y1);
}

void SharpScaler::scale_rows(const uint32_t* src, int src_w, int src_h, uint32_t* dst, int dst_w,
                             int dst_h, int pitch, int first, int last, int& y0, int& y1) {
    y0 = y1 = 0;
    if (src_w <= 0 || src_h <= 0 || dst_w <= 0 || dst_h <= 0) return;
    first = std::max(first, 0);
    last = std::min(last, src_h);
    if (first >= last) return;
    fit(src_w, src_h, dst_w, dst_h);
    // The taps run down the source in order, so the rows touched are one run.
    auto touches = [&](Tap t) { return t.a < last && t.a + (t.weight ? 1 : 0) >= first; };
    while (y0 < dst_h && !touches(rows_[static_cast<size_t>(y0)])) ++y0;
    y1 = y0;
    while (y1 < dst_h && touches(rows_[static_cast<size_t>(y1)])) ++y1;
    if (y0 == y1) return;
    // Across first, for the source rows those window rows read.
    Tap top = rows_[static_cast<size_t>(y0)], bottom = rows_[static_cast<size_t>(y1 - 1)];
    for (int sy = top.a; sy <= bottom.a + (bottom.weight ? 1 : 0); ++sy) {
        const uint32_t* in = src + static_cast<size_t>(sy) * src_w;
        uint32_t* out = wide_.data() + static_cast<size_t>(sy) * dst_w;
        for (int x = 0; x < dst_w; ++x) {
            Tap t = cols_[static_cast<size_t>(x)];
            out[x] = t.weight ? blend(in[t.a], in[t.a + 1], t.weight) : in[t.a];
        }
    }
    for (int y = y0; y < y1; ++y) {
        Tap t = rows_[static_cast<size_t>(y)];
        const uint32_t* a = wide_.data() + static_cast<size_t>(t.a) * dst_w;
        uint32_t* out = dst + static_cast<size_t>(y) * pitch;
        if (!t.weight) {
            std::memcpy(out, a, static_cast<size_t>(dst_w) * sizeof *out);
            continue;
        }
        const uint32_t* b = a + dst_w;
        for (int x = 0; x < dst_w; ++x) out[x] = blend(a[x], b[x], t.weight);
    }
}

}  // namespace host
