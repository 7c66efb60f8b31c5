// The calls that differ between operating systems: where pictures go, where the program lives,
// and the one-step replace of an output (where settings go: settings_test).
#include "host/files/system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/run_exe.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Sets (or, with nullopt, unsets) an environment variable for the length of a test.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(System, PicturesDirIsTheUsersXdgPicturesFolder) {
    test::TempDir dir;
    std::string config = (dir.path() / "config").string();
    fs::create_directory(config);
    ScopedEnv home("HOME", "/home/pilot");
    ScopedEnv xdg("XDG_CONFIG_HOME", config);
    ScopedEnv env_pictures("XDG_PICTURES_DIR", std::nullopt);
    struct Case {
        const char* user_dirs;  // nullptr: no user-dirs.dirs
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "/home/pilot/Pictures"},
        {"# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/home/pilot/Bilder"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"/srv/shots\"\n", "/srv/shots"},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/pilot"},
        {"XDG_PICTURES_DIR=\"$HOMELESS/x\"\n", "/home/pilot/Pictures"},
        {"XDG_PICTURES_DIR=\"relative\"\n", "/home/pilot/Pictures"},
        {"XDG_PICTURES_DIR=\"/no/end\n", "/home/pilot/Pictures"},
        {"#XDG_PICTURES_DIR=\"/commented\"\n", "/home/pilot/Pictures"},
    };
    for (const Case& c : cases) {
        fs::remove(config + "/user-dirs.dirs");
        if (c.user_dirs) std::ofstream(config + "/user-dirs.dirs") << c.user_dirs;
        EXPECT_EQ(host::pictures_dir(), c.expected) << (c.user_dirs ? c.user_dirs : "(none)");
    }
    // A FIFO in place of the file is passed over, never waited on.
    fs::remove(config + "/user-dirs.dirs");
    ASSERT_EQ(mkfifo((config + "/user-dirs.dirs").c_str(), 0600), 0);
    EXPECT_EQ(host::pictures_dir(), "/home/pilot/Pictures");
}

TEST(System, ExecutableDirIsWhereThisProgramLives) {
    EXPECT_EQ(fs::canonical(host::executable_dir("ignored")), fs::canonical(KORVANE_BUILD_DIR));
}

TEST(System, ReplaceFilePutsTheNewFileInPlaceOfTheOld) {
    test::TempDir dir;
    std::ofstream("old") << "old";
    std::ofstream("new") << "new";
    ASSERT_TRUE(host::replace_file("new", "old"));
    EXPECT_EQ(test::slurp("old"), "new");
    EXPECT_FALSE(fs::exists("new"));
    EXPECT_FALSE(host::replace_file("gone", "old"));
    EXPECT_EQ(test::slurp("old"), "new");
}

}  // namespace
