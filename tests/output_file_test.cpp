// Output files: the check before a run touches nothing, a regular file is replaced only by a
// complete one, a FIFO gets its bytes once and whole, and two outputs on one file are refused.
#include "host/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "support/run_exe.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Sorted because a directory iterator gives names in no fixed order; only then can two listings be
// compared as vectors.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Reads a FIFO to its end on another thread, as a consumer of the output would.
std::future<std::string> read_fifo(const std::string& path) {
    // Opening a FIFO blocks until its other end is opened too, so reader and writer need separate
    // threads. The future becomes ready only when the writer has closed its end.
    return std::async(std::launch::async, [path] { return test::slurp(path); });
}

// The names are relative, so this test and the ones below rely on the temp directory being the
// current one.
TEST(OutputCheck, AcceptsWhatCanBeWrittenAndRefusesTheRest) {
    test::TempDir dir;
    dir.touch("old");
    dir.touch("readonly");
    chmod("readonly", 0444);
    fs::create_directory("sub");
    fs::create_symlink("nowhere", "dangling");
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    bool root = geteuid() == 0;  // root writes read-only files

    struct Case {
        std::string name;
        bool ok;
        // A part of the error text that a refused name must produce; it is not looked at when the
        // name is accepted.
        std::string says;
    } cases[] = {
        {"old", true, ""},
        {"new", true, ""},
        {"sub/new", true, ""},
        {"fifo", true, ""},  // no reader: the check neither blocks nor opens it
        {"/dev/null", true, ""},
        {"sub", false, "a directory"},
        {"new/", false, "a directory"},
        {"missing/new", false, "no such directory"},
        {"dangling", false, "a symbolic link to nothing"},
        {"", false, "an empty file name"},
        {"bad\x1b[2Jname/x", false, "bad\\x1B[2Jname/x"},
        {"readonly", root, root ? "" : "Permission denied"},
    };
    // Taken after the set-up and compared after all cases, so a probe file left behind by any
    // check would show.
    auto before = entries(dir.path());
    for (const Case& c : cases) {
        host::OutputTarget t;
        std::string error;
        EXPECT_EQ(host::check_output(c.name, t, error), c.ok) << c.name << ": " << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
            // A file name may hold control characters. The message has to spell the escape byte
            // out as \x1B, or printing the error would send a control sequence to the terminal.
            EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
        }
    }
    EXPECT_EQ(entries(dir.path()), before) << "the check created or removed something";
    // The names alone would not reveal that a check had opened the file and truncated it; the size
    // does.
    EXPECT_EQ(fs::file_size("old"), 1u);
}

TEST(OutputCheck, TwoOutputsOnOneFileAreRefused) {
    test::TempDir dir;
    dir.touch("x");
    fs::create_hard_link("x", "hard");
    fs::create_symlink("x", "soft");
    fs::create_directory("sub");
    struct Case {
        std::vector<std::string> names;
        // 0 when the outputs can be used together, 2 when two of them are the same file, 3 when
        // one of them cannot be written. An empty name is passed over here, although check_output
        // refuses it.
        int status;
    } cases[] = {
        {{"x", "y"}, 0},
        {{"x", "", ""}, 0},  // an option not given
        {{"/dev/null", "/dev/null"}, 0},
        {{"x", "x"}, 2},
        {{"x", "./x"}, 2},
        {{"x", "hard"}, 2},
        {{"soft", "x"}, 2},
        {{"new", "sub/../new"}, 2},  // not there yet: the same place
        {{"y", "missing/y"}, 3},
    };
    // Every case needs at least two names, because the failure message reads names[1].
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(host::check_outputs(c.names, error), c.status)
            << c.names[0] << ", " << c.names[1] << ": " << error;
        if (c.status == 2) {
            EXPECT_NE(error.find("same file"), std::string::npos) << error;
        }
    }
    // Comparing two paths that do not exist yet must work without creating either of them.
    EXPECT_FALSE(fs::exists("new"));
}

TEST(OutputFile, ReplacesAFileOnlyWhenCommitted) {
    test::TempDir dir;
    std::ofstream("kept") << "old";
    // A mode other than the common 0644 or 0600, so that the check after the commit can tell a
    // mode carried over from a default one.
    chmod("kept", 0640);
    {
        host::OutputFile out;
        std::string error;
        ASSERT_TRUE(out.open("kept", error)) << error;
        std::fputs("half", out.stream());
        // Pushes the bytes out of the stdio buffer. The old contents read next then show that they
        // went somewhere else, not that they were still waiting in memory.
        std::fflush(out.stream());
        EXPECT_EQ(test::slurp("kept"), "old");
    }  // never committed: dropped
    EXPECT_EQ(test::slurp("kept"), "old");
    // The destructor at the end of the block must also remove whatever held the unfinished output.
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"kept"});

    host::OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open("kept", error)) << error;
    EXPECT_TRUE(out.seekable());
    std::fputs("whole", out.stream());
    ASSERT_TRUE(out.commit(error)) << error;
    EXPECT_EQ(test::slurp("kept"), "whole");
    // The replacement keeps the 0640 of the file it replaces: read and write for the owner, read
    // for the group.
    EXPECT_EQ(fs::status("kept").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"kept"});
}

TEST(OutputFile, WritesThroughALinkAndKeepsTheLink) {
    test::TempDir dir;
    fs::create_directory("real");
    std::ofstream("real/file") << "old";
    fs::create_symlink("real/file", "link");
    std::string error;
    // The third argument is the length of the text, 3 for "new". Replacing the name "link" itself
    // would leave a regular file there and the old text in real/file.
    ASSERT_TRUE(host::write_output("link", "new", 3, error)) << error;
    EXPECT_TRUE(fs::is_symlink("link"));
    EXPECT_EQ(test::slurp("real/file"), "new");
}

TEST(OutputFile, AFifoGetsTheWholeFileOnceAtTheEnd) {
    test::TempDir dir;
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    // The reader has to be started first, since opening the FIFO for writing waits for one.
    auto got = read_fifo("fifo");
    host::OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open("fifo", error)) << error;
    std::fputs("first ", out.stream());
    std::fputs("second\n", out.stream());
    ASSERT_TRUE(out.commit(error)) << error;
    // get() waits for the end of the FIFO while `out` is still in scope, so commit itself must
    // close the writing end; leaving that to the destructor would hang here.
    EXPECT_EQ(got.get(), "first second\n");
}

TEST(OutputFile, AStreamedFifoIsWrittenAsItGoes) {
    test::TempDir dir;
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    auto got = read_fifo("fifo");
    host::OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open("fifo", error, host::Delivery::streamed)) << error;
    // Streamed bytes may already be with the reader, so a caller cannot go back and patch an
    // earlier part.
    EXPECT_FALSE(out.seekable());
    std::fputs("line\n", out.stream());
    ASSERT_TRUE(out.commit(error)) << error;
    EXPECT_EQ(got.get(), "line\n");
}

TEST(OutputFile, AFullDeviceIsAnErrorAndItsLinkStays) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    test::TempDir dir;
    fs::create_symlink("/dev/full", "full");
    // Opening /dev/full succeeds and writes to it fail for lack of space. A few bytes can sit in
    // the stdio buffer until they are flushed, so the failure may first appear in commit, which
    // has to report it in both deliveries.
    for (host::Delivery d : {host::Delivery::at_end, host::Delivery::streamed}) {
        host::OutputFile out;
        std::string error;
        ASSERT_TRUE(out.open("full", error, d)) << error;
        std::fputs("bytes", out.stream());
        EXPECT_FALSE(out.commit(error));
        // The message names the path as the caller gave it, not the device that the link leads to.
        EXPECT_NE(error.find("cannot write 'full'"), std::string::npos) << error;
        EXPECT_TRUE(fs::is_symlink("full"));
    }
}

}  // namespace
