/*
 * Drives a line writer through open, write and close on real paths, reading the bytes back with
 * the standard library, and holds it to reporting a failed open or close in a message that begins
 * with the path.
 */
#include "host/files/line_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(LineFile, EachLineEndsInALineEndAndAnOldFileIsReplaced) {
    fs::path path = fs::temp_directory_path() / "korvane_line_file_test.txt";
    std::ofstream(path) << "old contents that must go\n";
    host::LineFile f;
    std::string error;
    ASSERT_TRUE(f.open(path.string(), error)) << error;
    f.write("{\"frame\":1}");
    f.write("");
    ASSERT_TRUE(f.close(error)) << error;
    std::stringstream got;
    got << std::ifstream(path).rdbuf();
    EXPECT_EQ(got.str(), "{\"frame\":1}\n\n");
    fs::remove(path);
}

TEST(LineFile, FailuresNameTheFile) {
    host::LineFile missing_dir;
    std::string error;
    EXPECT_FALSE(missing_dir.open("/nonexistent-dir/t.jsonl", error));
    EXPECT_EQ(error.rfind("cannot write '/nonexistent-dir/t.jsonl': ", 0), 0u) << error;
    EXPECT_TRUE(missing_dir.close(error));  // never opened: nothing lost

    host::LineFile full;
    ASSERT_TRUE(full.open("/dev/full", error)) << error;
    // At 30 bytes a line, newline included, this makes 300000 bytes, far past usual stream
    // buffering, so writes fail well before close, which must still report it.
    for (int i = 0; i < 10000; ++i) full.write("a line the device cannot take");
    error.clear();
    EXPECT_FALSE(full.close(error));
    EXPECT_EQ(error.rfind("cannot write '/dev/full': ", 0), 0u) << error;
}

}  // namespace
