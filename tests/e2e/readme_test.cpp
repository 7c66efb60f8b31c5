// README shows what the window's F1 shows: every one of the window's keys in its key table.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "host/sdl/window_keys.h"

namespace {

TEST(Readme, KeyTableHasEveryWindowKey) {
    std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/README.md", std::ios::binary);
    std::string readme(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(readme.empty());
    for (const host::WindowKey& k : host::kWindowKeys) {
        std::string row = std::string("\n| ") + k.keys + " | " + k.does;
        EXPECT_NE(readme.find(row), std::string::npos) << row.substr(1);
    }
}

}  // namespace
