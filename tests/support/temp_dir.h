// A fresh, empty current directory for the length of a test (no picture or marker files in it),
// for the tests of what the game finds, or fails to find, where it runs.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test {

// Writes bytes to path, replacing the file.
inline void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Made current on construction; the old current directory comes back, and this one goes, at
// the end. They nest.
class TempDir {
  public:
    TempDir() {
        char cwd[PATH_MAX];
        old_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "korvane-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) ADD_FAILURE() << "mkdtemp";
        path_ = tmpl;
        if (chdir(path_.string().c_str()) != 0) ADD_FAILURE() << "chdir " << path_;
    }
    ~TempDir() {
        if (chdir(old_.string().c_str()) != 0) ADD_FAILURE() << "chdir back";
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    void touch(const std::string& name) { std::ofstream(path_ / name) << "x"; }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        write_file(path_ / name, bytes);
    }

  private:
    std::filesystem::path old_, path_;
};

}  // namespace test
