// The settings file: good and bad files, where it is looked for, the command line over it,
// headless runs that leave it alone, and writing back that keeps the player's lines and never
// writes over a damaged file.
#include "host/files/settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "host/program/command_line.h"

namespace fs = std::filesystem;

namespace {

// No test in this program reads or writes the player's own settings: the XDG directory is an
// empty one of the tests' own.
class NoPlayersSettings : public testing::Environment {
  public:
    // The directory is removed and not made again, so a settings file left by an earlier run of
    // the tests is gone. The variable is set before the first test starts.
    void SetUp() override {
        fs::path d = fs::path(testing::TempDir()) / "settings_test_no_xdg";
        fs::remove_all(d);
        setenv("XDG_CONFIG_HOME", d.string().c_str(), 1);
    }
};
// Registration happens while globals are initialised, ahead of any test. Google Test takes
// ownership of the object, so nothing here deletes it.
[[maybe_unused]] testing::Environment* const kNoPlayersSettings =
    testing::AddGlobalTestEnvironment(new NoPlayersSettings);

// Whatever an earlier run or loop round left under this name is wiped first. Two directories with
// the same name therefore cannot be in use at once.
fs::path fresh_dir(const std::string& name) {
    fs::path d = fs::path(testing::TempDir()) / ("settings_test_" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Binary mode keeps "\r\n" and odd bytes exactly as given, which the line-end cases depend on;
// slurp reads back the same way.
void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts line ends, so a last line without one does not count. A result of 1 for a one-line
// message also shows that it ends properly.
size_t test_lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The arguments are taken by value so that the program name can go in front. argv points into
// those strings, so it is filled only after the insertion and used only during the call.
host::ParseOutcome parse(std::vector<std::string> args, host::Options& options) {
    args.insert(args.begin(), "korvane");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return host::parse_command_line(int(argv.size()), argv.data(), options);
}

TEST(Settings, GoodAndBadFiles) {
    using R = host::SettingsRead;
    // A message is expected to hold the given text, or to be empty where that text is empty. The
    // volume -1 is outside the valid 0 to 100, so it can stand for a key that was not set.
    struct Case {
        const char* what;
        const char* text;  // null: no file
        R read;
        const char* message;  // what the message holds ("" none)
        int volume;           // -1: not set
        bool has_size;
    };
    // A bad line makes the result damaged but takes nothing from the others: "volume = 20"
    // followed by a window of 100x100 gives volume 20 and no size.
    const Case cases[] = {
        {"every key, comments, spaces, any case",
         "# mine\n\nwindow_size = 960x720\nfullscreen=TRUE   # on the TV\n  volume =  40\n"
         "mute = no\nspeaker_filter = off\naspect = yes\ninteger_scale = 1\nmachine = AT\n"
         "type_start = false\nscreenshot_dir = ~/shots # F12\nresume = off\n",
         R::ok, "", 40, true},
        {"empty", "", R::ok, "", -1, false},
        {"windows line ends", "volume = 30\r\nmute = true\r\n", R::ok, "", 30, false},
        {"unknown key, the good lines still count", "volume = 40\ncolour = blue\n", R::damaged,
         "f.conf:2: unknown setting 'colour'", 40, false},
        {"volume out of range", "volume = 140\n", R::damaged, "f.conf:1: volume must be", -1,
         false},
        {"window too small", "volume = 20\nwindow_size = 100x100\n", R::damaged, "f.conf:2:", 20,
         false},
        {"not a boolean", "mute = maybe\n", R::damaged, "not 'maybe'", -1, false},
        {"unknown machine", "machine = vax\n", R::damaged,
         "f.conf:1: machine must be pc, turbo, at or instant, not 'vax'", -1, false},
        {"no equals sign", "\nvolume 50\n", R::damaged, "f.conf:2: not 'key = value'", -1, false},
        {"a number with junk", "volume = 5x\n", R::damaged, "f.conf:1:", -1, false},
        {"missing", nullptr, R::missing, "", -1, false},
    };
    for (const Case& c : cases) {
        // A fresh directory each time matters for the last case, which writes no file and would
        // otherwise find the one before it.
        SCOPED_TRACE(c.what);
        fs::path d = fresh_dir("table");
        fs::path f = d / "f.conf";
        if (c.text) put(f, c.text);
        host::Settings s;
        std::string message;
        EXPECT_EQ(host::read_settings(f.string(), s, message), c.read);
        if (*c.message) {
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos);        // one line
            EXPECT_EQ(message.rfind(f.string(), 0), 0u) << message;  // naming the file first
        } else {
            EXPECT_EQ(message, "");
        }
        // The values are checked for damaged files as well, since the lines that could be read
        // still count.
        EXPECT_EQ(s.volume.value_or(-1), c.volume);
        EXPECT_EQ(s.window_width.has_value(), c.has_size);
    }
    // The first case, whole.
    fs::path f = fresh_dir("whole") / "k.conf";
    put(f, cases[0].text);
    host::Settings s;
    std::string message;
    ASSERT_EQ(host::read_settings(f.string(), s, message), R::ok);
    EXPECT_EQ(*s.window_width, 960);
    EXPECT_EQ(*s.window_height, 720);
    // The file spells its booleans as TRUE, no, off, yes, 1 and false, so these checks cover the
    // several spellings as well as the keys.
    EXPECT_TRUE(*s.fullscreen);
    EXPECT_FALSE(*s.mute);
    EXPECT_FALSE(*s.speaker_filter);
    EXPECT_TRUE(*s.aspect);
    EXPECT_TRUE(*s.integer_scale);
    EXPECT_EQ(*s.machine, pc::MachineKind::at);
    EXPECT_FALSE(*s.type_start);
    // The comment after the value and the space before it are gone, but the tilde is left as
    // written: reading does not expand it.
    EXPECT_EQ(*s.screenshot_dir, "~/shots");
    EXPECT_FALSE(*s.resume);
}

TEST(Settings, NulInTheFileIsDamage) {
    fs::path f = fresh_dir("nul") / "f.conf";
    // The length is given because a plain C string would stop at the NUL. The first line has 11
    // bytes and the second 13, which makes 24.
    put(f, std::string("volume = 1\nmu\0te = true\n", 24));
    host::Settings s;
    std::string message;
    EXPECT_EQ(host::read_settings(f.string(), s, message), host::SettingsRead::damaged);
    EXPECT_NE(message.find("f.conf:2: not text"), std::string::npos) << message;
    // The line before the damaged one still counts.
    EXPECT_EQ(s.volume.value_or(-1), 1);
}

// Runs call on a thread while standing by as a writer of fifo. Should call open the FIFO to
// read it, it is let go at once (it reads an empty file) and true comes back, where otherwise
// it would wait for a writer for ever.
template <class Call>
bool opens_fifo(const fs::path& fifo, Call call) {
    // The call needs a thread of its own, since it may block in open while this thread is the only
    // one that can release it.
    std::future<void> done = std::async(std::launch::async, call);
    bool opened = false;
    while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        // A non-blocking open for writing succeeds only while someone has the FIFO open for
        // reading, so success is the proof that call opened it. Closing again gives that reader
        // its end of file.
        int fd = open(fifo.string().c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            opened = true;
            close(fd);
        }
        std::this_thread::yield();
    }
    // Passes on an exception thrown inside call, which would otherwise go unnoticed.
    done.get();
    return opened;
}

TEST(Settings, UnreadableFiles) {
    fs::path d = fresh_dir("unreadable");
    fs::create_directories(d / "a_directory");
    // 64 KB is 65536 bytes, so 100000 is clearly over the limit. The bytes are all '#', so only
    // the size can be the reason for refusing it.
    put(d / "huge", std::string(100000, '#'));
    ASSERT_EQ(mkfifo((d / "a_fifo").string().c_str(), 0600), 0);
    // The link is followed: what counts is the device it leads to, so the message must say "a
    // device".
    fs::create_symlink("/dev/null", d / "a_device");
    const std::pair<const char*, const char*> cases[] = {
        {"a_directory", "a directory"},
        {"huge", "larger than 64 KB"},
        {"a_fifo", "a FIFO"},
        {"a_device", "a device"},
    };
    for (const auto& [name, why] : cases) {
        SCOPED_TRACE(name);
        std::string path = (d / name).string();
        // All four cases run under the watch on the FIFO, though just one of them names it. There
        // the kind of file has to be found out without opening it for reading.
        bool opened = opens_fifo(d / "a_fifo", [&] {
            host::Settings s;
            std::string message;
            EXPECT_EQ(host::read_settings(path, s, message), host::SettingsRead::unreadable);
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find(why), std::string::npos) << message;
            // ... and never written over.
            host::Settings change;
            change.volume = 10;
            // The write is refused for the same paths, and the checks after the loop see that the
            // directory, the large file and the FIFO are still what they were.
            EXPECT_FALSE(host::write_settings(path, change, message));
        });
        EXPECT_FALSE(opened);
    }
    EXPECT_TRUE(fs::is_directory(d / "a_directory"));
    EXPECT_EQ(fs::file_size(d / "huge"), 100000u);
    EXPECT_EQ(fs::status(d / "a_fifo").type(), fs::file_type::fifo);
}

TEST(Settings, WhereTheFileIsLookedFor) {
    // Both values are copied into strings, because a later setenv may invalidate what getenv
    // returned. From then on the pointer xdg serves only to tell whether the variable was set.
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string old_xdg = xdg ? xdg : "";
    setenv("HOME", "/home/pilot", 1);
    setenv("XDG_CONFIG_HOME", "/etc/xdg-pilot", 1);
    EXPECT_EQ(host::default_settings_path(), "/etc/xdg-pilot/korvane/korvane.conf");
    // A relative XDG directory is passed over, and the path comes from HOME just as when the
    // variable is not set at all.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(host::default_settings_path(), "/home/pilot/.config/korvane/korvane.conf");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(host::default_settings_path(), "/home/pilot/.config/korvane/korvane.conf");
    // Put back at the end, because the environment belongs to the whole process and later tests
    // see it too.
    setenv("HOME", home.c_str(), 1);
    if (xdg) setenv("XDG_CONFIG_HOME", old_xdg.c_str(), 1);
}

// The variable that names the user's settings folder: %APPDATA% on Windows.
#ifndef KORVANE_CONFIG_ENV
#define KORVANE_CONFIG_ENV "XDG_CONFIG_HOME"
#endif

// The settings file of a pretend user, for the command line's tests.
class SettingsOnTheCommandLine : public testing::Test {
  protected:
    void SetUp() override {
        const char* xdg = std::getenv(KORVANE_CONFIG_ENV);
        // Whether the variable was set is kept apart from its text, since an empty variable and an
        // absent one are different things to restore.
        had_xdg_ = xdg != nullptr;
        if (xdg) old_xdg_ = xdg;
        dir_ = fresh_dir("xdg");
        setenv(KORVANE_CONFIG_ENV, dir_.string().c_str(), 1);
        // The volume and the machine differ from the 100 and pc that stand when no file is read,
        // so a test can tell a value from the file from a default.
        put(dir_ / "korvane/korvane.conf",
            "volume = 70\nmachine = turbo\nwindow_size = 800x600\naspect = false\n"
            "type_start = false\nspeaker_filter = false\nresume = false\n");
    }
    void TearDown() override {
        if (had_xdg_)
            setenv(KORVANE_CONFIG_ENV, old_xdg_.c_str(), 1);
        else
            unsetenv(KORVANE_CONFIG_ENV);
    }
    fs::path dir_;
    bool had_xdg_ = false;
    std::string old_xdg_;
};

TEST_F(SettingsOnTheCommandLine, TheFileFillsInAndTheCommandLineWins) {
    host::Options o;
    ASSERT_TRUE(parse({}, o).run);
    EXPECT_EQ(o.volume, 70);
    EXPECT_EQ(o.machine, pc::MachineKind::turbo);
    EXPECT_EQ(o.window_width, 800);
    EXPECT_EQ(o.window_height, 600);
    // The file says "aspect = false" while the option is kept the other way round, so false in the
    // file becomes true here.
    EXPECT_TRUE(o.no_aspect);
    EXPECT_FALSE(o.type_start_command);
    EXPECT_FALSE(o.speaker_filter);
    EXPECT_FALSE(o.resume);
    EXPECT_EQ(o.settings_file, (dir_ / "korvane" / "korvane.conf").string());
    EXPECT_TRUE(o.settings_writable);

    host::Options given;
    ASSERT_TRUE(parse({"--volume", "30", "--machine", "at", "--scale", "2"}, given).run);
    EXPECT_EQ(given.volume, 30);
    EXPECT_EQ(given.machine, pc::MachineKind::at);
    // The file's 800x600 must give way although the command line never names the window size:
    // --scale settles the same thing, and 0 leaves it to decide.
    EXPECT_EQ(given.window_width, 0);  // --scale says the size
    EXPECT_TRUE(given.no_aspect);      // what the command line left alone still comes
}

TEST_F(SettingsOnTheCommandLine, NoConfigAndHeadlessLeaveTheFileAlone) {
    struct Case {
        std::vector<std::string> args;
        bool read;
    };
    fs::path other = dir_ / "other.conf";
    // The volume is 20 here and 70 in the usual file, so the result shows which file was read and
    // that the two are not mixed.
    put(other, "volume = 20\nmachine = turbo\n");
    const Case cases[] = {
        {{"--no-config"}, false},
        {{"--headless"}, false},
        {{"--headless", "--config", other.string()}, true},
        {{"--config", other.string()}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        host::Options o;
        ASSERT_TRUE(parse(c.args, o).run);
        EXPECT_EQ(o.machine, c.read ? pc::MachineKind::turbo : pc::MachineKind::pc);
        EXPECT_EQ(o.volume, c.read ? 20 : 100);
        // The path is set exactly when a file was read. With --no-config, or --headless alone, it
        // stays empty.
        EXPECT_EQ(o.settings_file.empty(), !c.read);
    }
    // Asking for no file and for a certain file contradict each other, so the run is refused
    // instead of one option winning.
    host::Options both;
    EXPECT_FALSE(parse({"--no-config", "--config", other.string()}, both).run);
}

TEST_F(SettingsOnTheCommandLine, AFileThatCannotBeReadIsNamedAndTheDefaultsStand) {
    fs::path xdg = dir_ / "korvane/korvane.conf";
    fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.string().c_str(), 0600), 0);
    // A file named on the command line is reported when it is missing, but the usual one is not,
    // since a player who has saved nothing yet has none.
    struct Case {
        std::vector<std::string> args;
        const char* in_place_of_xdg;  // "fifo" or "dir" there instead of the file, or null
        const char* said;             // "": nothing
    } cases[] = {
        {{}, "fifo", "a FIFO, not a file; the defaults are used"},
        {{}, "dir", "a directory, not a file; the defaults are used"},
        {{"--config", fifo.string()}, nullptr, "a FIFO, not a file; the defaults are used"},
        {{"--headless", "--config", fifo.string()}, nullptr, "a FIFO"},
        {{"--headless", "--config", "/dev/zero"}, nullptr, "'/dev/zero': a device, not a file"},
        {{"--headless", "--config", dir_.string()}, nullptr, "a directory"},
        {{"--headless", "--config", "none.conf"},
         nullptr,
         "no settings file 'none.conf'; the defaults are used"},
        {{"--config", "none.conf"}, nullptr, "no settings file 'none.conf'"},
        {{}, nullptr, ""},  // the XDG file not made yet: nothing to say
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + (c.in_place_of_xdg ? c.in_place_of_xdg : ""));
        // Clears the fixture's file in the first round, and later the FIFO or directory of the
        // round before, as mkfifo fails on a name that exists.
        fs::remove_all(xdg);
        if (c.in_place_of_xdg && std::string(c.in_place_of_xdg) == "fifo")
            ASSERT_EQ(mkfifo(xdg.string().c_str(), 0600), 0);
        else if (c.in_place_of_xdg)
            fs::create_directory(xdg);
        host::Options o;
        host::ParseOutcome r;
        // The watch is on the FIFO this case could open: the one in place of the usual file, or
        // else the one given to --config. For a case that names neither, it merely must stay
        // unopened.
        EXPECT_FALSE(opens_fifo(c.in_place_of_xdg ? xdg : fifo, [&] { r = parse(c.args, o); }));
        // A settings file that cannot be read is never a reason not to run.
        EXPECT_TRUE(r.run);
        if (*c.said) {
            EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
            EXPECT_EQ(test_lines(r.err), 1u) << r.err;
        } else {
            EXPECT_EQ(r.err, "");
        }
        // The defaults, not the 70 and turbo of the fixture's file, which was removed above.
        EXPECT_EQ(o.volume, 100);
        EXPECT_EQ(o.machine, pc::MachineKind::pc);
    }
}

TEST_F(SettingsOnTheCommandLine, ADamagedLineIsNamedAndIgnoredAndTheFileStillSaves) {
    fs::path f = dir_ / "korvane" / "korvane.conf";
    // The good line comes first and the bad one second, both for one key: the bad one must not
    // clear the 70 already read.
    put(f, "volume = 70\nvolume = loud\n");
    host::Options o;
    host::ParseOutcome r = parse({}, o);
    ASSERT_TRUE(r.run);
    EXPECT_EQ(r.err, "korvane: " + f.string() +
                         ":2: volume must be a percentage, 0 to 100, not 'loud'; that line is "
                         "ignored\n");
    EXPECT_EQ(o.volume, 70);
    // Damage in one line does not stop saving, because writing back keeps the lines it does not
    // change.
    EXPECT_TRUE(o.settings_writable);
}

TEST(Settings, WritingBackChangesOnlyTheLinesOfTheKeysItSaves) {
    // Three settings are to be saved. Keys without a line are added at the end as window_size,
    // volume, mute, whatever order they are set in here.
    host::Settings change;
    change.volume = 40;
    change.window_width = 1024;
    change.window_height = 768;
    change.mute = true;
    // A changed line keeps its own comment and line end: "volume = 9\r\n" becomes "volume =
    // 40\r\n", while added lines end in "\n". If the last line has no line end, it gets one before
    // anything is added.
    const std::pair<const char*, const char*> cases[] = {
        {"# my settings\nvolume = 70   # quiet at night\n\nmachine = at\n",
         "# my settings\nvolume = 40  # quiet at night\n\nmachine = at\n"
         "window_size = 1024x768\nmute = true\n"},
        // An unknown key, a damaged line of a key not saved, a line without '=': kept as they
        // are, so that the file never stops being saved.
        {"colour = blue\n  machine = vax  \nfullscreen\n",
         "colour = blue\n  machine = vax  \nfullscreen\n"
         "window_size = 1024x768\nvolume = 40\nmute = true\n"},
        // A damaged value of a key being saved gives way to the new one, every time it comes.
        {"window_size = 200x100\nvolume = loud\nvolume = 5\n",
         "window_size = 1024x768\nvolume = 40\nvolume = 40\nmute = true\n"},
        {"fullscreen = true\r\nvolume = 9\r\n",
         "fullscreen = true\r\nvolume = 40\r\nwindow_size = 1024x768\nmute = true\n"},
        {"fullscreen = true",
         "fullscreen = true\nwindow_size = 1024x768\nvolume = 40\nmute = true\n"},
        {"x = \x01\xff\nmu\tte = yes\n",
         "x = \x01\xff\nmu\tte = yes\nwindow_size = 1024x768\nvolume = 40\nmute = true\n"},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        fs::path f = fresh_dir("write") / "k.conf";
        put(f, before);
        std::string message;
        ASSERT_TRUE(host::write_settings(f.string(), change, message)) << message;
        EXPECT_EQ(slurp(f), after);
    }
    // A line that is not text is kept too.
    fs::path f = fresh_dir("write_nul") / "k.conf";
    // The 21 counts the NUL and the line end; without it the string would stop after "o". The key
    // is not among those being saved, so its line must come back byte for byte.
    std::string nul("speaker_filter = o\0n\n", 21);
    put(f, nul);
    std::string message;
    ASSERT_TRUE(host::write_settings(f.string(), change, message)) << message;
    EXPECT_EQ(slurp(f), nul + "window_size = 1024x768\nvolume = 40\nmute = true\n");
    host::Settings back;
    // The kept line still makes the file damaged, but the values just written can be read from it.
    EXPECT_EQ(host::read_settings(f.string(), back, message), host::SettingsRead::damaged);
    EXPECT_EQ(*back.volume, 40);
    EXPECT_EQ(*back.window_width, 1024);
}

TEST(Settings, WritingANewFileMakesItsDirectory) {
    // Neither directory in this path exists yet, and write_settings is expected to make both.
    fs::path f = fresh_dir("new") / "config/korvane/korvane.conf";
    host::Settings change;
    change.fullscreen = true;
    std::string message;
    ASSERT_TRUE(host::write_settings(f.string(), change, message)) << message;
    host::Settings back;
    EXPECT_EQ(host::read_settings(f.string(), back, message), host::SettingsRead::ok) << message;
    EXPECT_TRUE(*back.fullscreen);
    // The new file lists a key that was not set as a comment with its default, as in "# volume =
    // 100". Reading skips it, so the volume stays unset instead of being fixed at 100.
    EXPECT_FALSE(back.volume.has_value());  // the others only shown, commented out
    EXPECT_NE(slurp(f).find("# volume = 100\n"), std::string::npos);
}

}  // namespace
