#include "host/shared/limited_read.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace {

// Reads name with the limit; what take() was handed comes back in got.
host::LimitedRead read(const char* name, size_t limit, std::string& got, size_t stop_after = 0) {
    std::FILE* f = std::fopen(name, "rb");
    // Windows opens no directory at all: the read fails all the same.
    if (!f) return host::LimitedRead::failed;
    host::LimitedRead r = host::read_limited(f, limit, [&](std::string_view piece) {
        got.append(piece);
        return stop_after == 0 || got.size() < stop_after;
    });
    std::fclose(f);
    return r;
}

TEST(LimitedRead, AFileIsReadWholeUpToItsLimitAndNotPastIt) {
    test::TempDir dir;
    const std::string big(200'000, 'k');  // several pieces
    std::FILE* f = std::fopen("big", "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(big.data(), 1, big.size(), f);
    std::fclose(f);
    std::filesystem::create_directory("a-directory");
    using R = host::LimitedRead;
    struct Case {
        const char* what;
        const char* name;
        size_t limit, stop_after;
        R result;
        size_t handed;  // bytes take() saw
    };
    const Case cases[] = {
        {"at its limit", "big", 200'000, 0, R::ok, 200'000},
        {"a byte over", "big", 199'999, 0, R::too_large, 196'608},  // the pieces before
        {"far over", "big", 1000, 0, R::too_large, 0},
        {"stopped by the reader", "big", 200'000, 10, R::stopped, 65'536},
        {"a directory", "a-directory", 1000, 0, R::failed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string got;
        EXPECT_EQ(read(c.name, c.limit, got, c.stop_after), c.result);
        EXPECT_EQ(got.size(), c.handed);
        EXPECT_EQ(got, big.substr(0, got.size()));
    }
}

}  // namespace
