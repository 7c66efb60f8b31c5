// The window's sharp scaling on the CPU: whole multiples are plain nearest, and any other size
// is nearest with at most one blended window column (row) at each boundary between two emulated
// pixels, each window pixel taking its colour from where its centre falls.
#include "host/sdl/sharp_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Source pixel (x, y) in a colour no other pixel has: x in red and blue, y in green.
uint32_t colour(int x, int y) {
    return static_cast<uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | x >> 8);
}

std::vector<uint32_t> picture(int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = colour(x, y);
    return px;
}

struct Size {
    int src_w, src_h, dst_w, dst_h;
};

TEST(SharpScale, WholeMultiplesAreNearest) {
    for (Size s : {Size{320, 200, 320, 200}, Size{320, 200, 1280, 800}, Size{640, 200, 1280, 600},
                   Size{320, 200, 960, 1000}}) {
        SCOPED_TRACE(testing::Message() << s.dst_w << "x" << s.dst_h);
        std::vector<uint32_t> src = picture(s.src_w, s.src_h);
        std::vector<uint32_t> dst(static_cast<size_t>(s.dst_w) * s.dst_h);
        host::SharpScaler scaler;
        scaler.scale(src.data(), s.src_w, s.src_h, dst.data(), s.dst_w, s.dst_h, s.dst_w);
        int bad = 0;
        for (int y = 0; y < s.dst_h; ++y)
            for (int x = 0; x < s.dst_w; ++x)
                bad += dst[static_cast<size_t>(y) * s.dst_w + x] !=
                       colour(x * s.src_w / s.dst_w, y * s.src_h / s.dst_h);
        EXPECT_EQ(bad, 0);
    }
}

// Columns alternate black and red, rows black and green: along each axis a window pixel is
// exactly one or the other, or a blend of two neighbours.
uint32_t stripes(int x, int y) {
    return (x & 1 ? 0xFF0000u : 0) | (y & 1 ? 0x00FF00u : 0);
}

// Along one axis, level[i] is the window pixel's channel (0 or 255 exact, else a blend). Each
// source pixel shows as a run of exact pixels where the window pixels' centres fall, and no
// boundary between two gets more than one blend.
void check_axis(const std::vector<int>& level, int src, int dst) {
    int runs = 0, blends_in_a_row = 0, misplaced = 0, last = -1;
    for (int i = 0; i < dst; ++i) {
        int v = level[static_cast<size_t>(i)];
        if (v != 0 && v != 255) {
            ++blends_in_a_row;
            EXPECT_LE(blends_in_a_row, 1) << "at " << i;
            continue;
        }
        blends_in_a_row = 0;
        int parity = v ? 1 : 0;
        int under_centre = static_cast<int>((i + 0.5) * src / dst);
        misplaced += parity != (under_centre & 1);
        if (parity != last) ++runs;
        last = parity;
    }
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(runs, src);  // every source pixel is seen
}

TEST(SharpScale, OtherSizesBlendAtMostOnePixelAtEachBoundary) {
    // The default window (4x wide, 4.8x high with aspect), full screen on 1920x1080, text mode,
    // and a size with no whole multiple either way.
    for (Size s : {Size{320, 200, 1280, 960}, Size{320, 200, 1440, 1080}, Size{640, 200, 1280, 960},
                   Size{320, 200, 1000, 750}}) {
        SCOPED_TRACE(testing::Message()
                     << s.src_w << "x" << s.src_h << " to " << s.dst_w << "x" << s.dst_h);
        std::vector<uint32_t> src(static_cast<size_t>(s.src_w) * s.src_h);
        for (int y = 0; y < s.src_h; ++y)
            for (int x = 0; x < s.src_w; ++x)
                src[static_cast<size_t>(y) * s.src_w + x] = stripes(x, y);
        std::vector<uint32_t> dst(static_cast<size_t>(s.dst_w) * s.dst_h);
        host::SharpScaler scaler;
        scaler.scale(src.data(), s.src_w, s.src_h, dst.data(), s.dst_w, s.dst_h, s.dst_w);
        std::vector<int> cols, rows;
        for (int x = 0; x < s.dst_w; ++x)
            cols.push_back(static_cast<int>(dst[static_cast<size_t>(x)] >> 16 & 0xFF));
        for (int y = 0; y < s.dst_h; ++y)
            rows.push_back(static_cast<int>(dst[static_cast<size_t>(y) * s.dst_w] >> 8 & 0xFF));
        check_axis(cols, s.src_w, s.dst_w);
        check_axis(rows, s.src_h, s.dst_h);
    }
}

TEST(SharpScale, WritesOnlyThePictureInRowsPitchApart) {
    std::vector<uint32_t> src = picture(320, 200);
    constexpr int kPitch = 700, kW = 650, kH = 480;
    std::vector<uint32_t> dst(static_cast<size_t>(kPitch) * kH, 0xDEADBEu);
    host::SharpScaler scaler;
    scaler.scale(src.data(), 320, 200, dst.data(), kW, kH, kPitch);
    int padding_touched = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = kW; x < kPitch; ++x)
            padding_touched += dst[static_cast<size_t>(y) * kPitch + x] != 0xDEADBEu;
    EXPECT_EQ(padding_touched, 0);
    EXPECT_EQ(dst[0], colour(0, 0));
    EXPECT_EQ(dst[static_cast<size_t>(kH - 1) * kPitch + kW - 1], colour(319, 199));
}

// Redrawing only the window rows that a change of some source rows reaches gives the picture a
// whole scaling gives, and the rows it names are exactly the rows that changed.
TEST(SharpScale, ChangedRowsRedrawExactlyTheWindowRowsTheyReach) {
    struct Case {
        Size size;
        int first, last;  // the source rows changed
    };
    for (Case c : {Case{{320, 200, 1280, 960}, 0, 1}, Case{{320, 200, 1280, 960}, 57, 59},
                   Case{{320, 200, 1280, 960}, 199, 200}, Case{{320, 200, 1440, 1080}, 66, 132},
                   Case{{640, 200, 1000, 750}, 5, 6}, Case{{320, 200, 1280, 800}, 100, 101},
                   Case{{320, 200, 1000, 750}, 0, 200}}) {
        const Size& s = c.size;
        SCOPED_TRACE(testing::Message() << s.src_w << "x" << s.src_h << " to " << s.dst_w << "x"
                                        << s.dst_h << ", rows " << c.first << ".." << c.last);
        std::vector<uint32_t> before = picture(s.src_w, s.src_h), after = before;
        for (int y = c.first; y < c.last; ++y)
            for (int x = 0; x < s.src_w; ++x)
                after[static_cast<size_t>(y) * s.src_w + x] ^= 0xFFFFFFu;
        size_t n = static_cast<size_t>(s.dst_w) * s.dst_h;
        std::vector<uint32_t> old_whole(n), new_whole(n), redrawn(n);
        host::SharpScaler scaler;
        scaler.scale(before.data(), s.src_w, s.src_h, old_whole.data(), s.dst_w, s.dst_h, s.dst_w);
        scaler.scale(after.data(), s.src_w, s.src_h, new_whole.data(), s.dst_w, s.dst_h, s.dst_w);
        redrawn = old_whole;
        int y0 = -1, y1 = -1;
        scaler.scale_rows(after.data(), s.src_w, s.src_h, redrawn.data(), s.dst_w, s.dst_h, s.dst_w,
                          c.first, c.last, y0, y1);
        EXPECT_TRUE(redrawn == new_whole);
        int outside = 0, unchanged_inside = 0;
        for (int y = 0; y < s.dst_h; ++y) {
            auto row = [&](const std::vector<uint32_t>& v) {
                return std::vector<uint32_t>(v.begin() + static_cast<ptrdiff_t>(y) * s.dst_w,
                                             v.begin() + static_cast<ptrdiff_t>(y + 1) * s.dst_w);
            };
            bool changed = row(old_whole) != row(new_whole);
            bool named = y >= y0 && y < y1;
            outside += changed && !named;
            unchanged_inside += named && !changed;
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(unchanged_inside, 0);
        EXPECT_LT(y0, y1);
    }
}

}  // namespace
