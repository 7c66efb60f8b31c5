// Output files: the check before a run touches nothing, a regular file is replaced only by a
// complete one, a FIFO gets its bytes once and whole, and two outputs on one file are refused.
#include "host/files/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Directory order is unspecified, so the names are sorted to compare with lists written in
// alphabetical order. Dot files are listed too, so a hidden temporary left behind fails the
// comparison.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A FIFO with a reader on another thread, reading to the end as a consumer of the output
// would. A writer that never comes fails the test instead of hanging it: the reader is let go.
class FifoReader {
  public:
    // The FIFO must exist before the thread starts, or the reader would find nothing to open. The
    // thread takes its own copy of the path and waits in its open until a writer comes. If mkfifo
    // fails no thread starts and got_ stays invalid, which text() allows for.
    explicit FifoReader(fs::path path) : path_(std::move(path)) {
        ok_ = mkfifo(path_.c_str(), 0600) == 0;
        if (ok_) got_ = std::async(std::launch::async, [p = path_] { return test::slurp(p); });
    }
    // A future from std::async waits for its thread when destroyed, so a test that stops at a
    // failed ASSERT would hang here unless text() first let the reader go.
    ~FifoReader() { (void)text(); }
    bool made() const { return ok_; }
    // All the reader saw, once the writer has gone.
    std::string text() {
        // A future yields its result once. A second call, such as the destructor's after a test
        // has already asked, returns an empty string.
        if (!got_.valid()) return {};
        // With O_NONBLOCK this open succeeds if a reader is waiting and fails at once if there is
        // none. Opening and closing gives a waiting reader its end of file; once the reader has
        // finished, the open fails and get() returns what it saw.
        int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
        return got_.get();
    }

  private:
    fs::path path_;
    bool ok_ = false;
    std::future<std::string> got_;
};

TEST(OutputCheck, AcceptsWhatCanBeWrittenAndRefusesTheRest) {
    test::TempDir dir;
    // The plain names in these tests lie in the temporary directory, which is the current one
    // while dir lives; entries(dir.path()) lists the same files.
    dir.touch("old");
    dir.touch("readonly");
    chmod("readonly", 0444);
    fs::create_directory("sub");
    fs::create_symlink("nowhere", "dangling");
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    bool root = geteuid() == 0;  // root writes read-only files

    // The text in says is looked for only when ok is false. The row for the read-only file is the
    // one whose outcome depends on who runs the test.
    struct Case {
        std::string name;
        bool ok;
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
    // Taken after the set-up and before the first check, so any file a check makes, "new" for
    // example, or removes shows as a difference at the end.
    auto before = entries(dir.path());
    for (const Case& c : cases) {
        host::OutputTarget t;
        std::string error;
        EXPECT_EQ(host::check_output(c.name, t, error), c.ok) << c.name << ": " << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
            // One name holds a raw escape byte, which a terminal would act on. The message must
            // spell it as the four characters \x1B and never pass the byte itself through.
            EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
        }
    }
    EXPECT_EQ(entries(dir.path()), before) << "the check created or removed something";
    // The file was made with one byte in it. A check that opened it for writing with truncation
    // would leave 0 here, though the list of names would still match.
    EXPECT_EQ(fs::file_size("old"), 1u);
}

TEST(OutputCheck, TwoOutputsOnOneFileAreRefused) {
    test::TempDir dir;
    dir.touch("x");
    // A hard link has its own name but the same inode, and a symbolic link leads to x, so
    // comparing names as text would miss both.
    fs::create_hard_link("x", "hard");
    fs::create_symlink("x", "soft");
    fs::create_directory("sub");
    // Status 0 accepts the names, 2 means two of them are one file, and 3 means one cannot be
    // written. "y" and "missing/y" share a last part but not a directory, so the absent directory
    // decides and the answer is 3.
    struct Case {
        std::vector<std::string> names;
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
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(host::check_outputs(c.names, error), c.status)
            << c.names[0] << ", " << c.names[1] << ": " << error;
        if (c.status == 2) {
            EXPECT_NE(error.find("same file"), std::string::npos) << error;
        }
    }
    // "new" and "sub/../new" have to be matched by where they would be, without creating the file
    // to compare inodes.
    EXPECT_FALSE(fs::exists("new"));
}

TEST(OutputFile, ReplacesAFileOnlyWhenCommitted) {
    test::TempDir dir;
    std::ofstream("kept") << "old";
    // The mode 0640 differs from both a private 0600 and the common 0644, so finding it again
    // after the commit shows that it was carried over from the old file.
    chmod("kept", 0640);
    {
        host::OutputFile out;
        std::string error;
        ASSERT_TRUE(out.open("kept", error)) << error;
        std::fputs("half", out.stream());
        // Without the flush "half" could still sit in the stream's buffer, and the next check
        // would pass even if the output were being written straight into "kept".
        std::fflush(out.stream());
        EXPECT_EQ(test::slurp("kept"), "old");
    }  // never committed: dropped
    EXPECT_EQ(test::slurp("kept"), "old");
    // The unfinished copy must be gone as well: a temporary left in the directory would add a
    // second name.
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"kept"});

    // A second output on the same name starts afresh. Nothing of the dropped "half" may show in
    // it, and this time the commit puts "whole" in place.
    host::OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open("kept", error)) << error;
    EXPECT_TRUE(out.seekable());
    std::fputs("whole", out.stream());
    ASSERT_TRUE(out.commit(error)) << error;
    EXPECT_EQ(test::slurp("kept"), "whole");
    // The mask keeps the nine permission bits alone, and the three expected flags together are
    // 0640, the mode set at the start.
    EXPECT_EQ(fs::status("kept").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"kept"});
}

TEST(OutputFile, WritesThroughALinkAndKeepsTheLink) {
    test::TempDir dir;
    fs::create_directory("real");
    std::ofstream("real/file") << "old";
    // The replacement has to land on the file the link leads to. Renaming a new file over "link"
    // itself would turn the link into a regular file and leave real/file with its old bytes.
    fs::create_symlink("real/file", "link");
    std::string error;
    ASSERT_TRUE(host::write_output("link", "new", 3, error)) << error;
    EXPECT_TRUE(fs::is_symlink("link"));
    EXPECT_EQ(test::slurp("real/file"), "new");
}

TEST(OutputFile, AFifoGetsTheWholeFileOnceAtTheEnd) {
    test::TempDir dir;
    FifoReader fifo(dir.path() / "fifo");
    ASSERT_TRUE(fifo.made());
    host::OutputFile out;
    std::string error;
    // Opening succeeds although nothing has reached the FIFO yet; the two pieces written below
    // must arrive as one run of bytes.
    ASSERT_TRUE(out.open("fifo", error)) << error;
    std::fputs("first ", out.stream());
    std::fputs("second\n", out.stream());
    // The commit has to come before text(). Asked earlier, text() could hand the waiting reader an
    // end of file, and it would leave with nothing.
    ASSERT_TRUE(out.commit(error)) << error;
    EXPECT_EQ(fifo.text(), "first second\n");
}

TEST(OutputFile, AStreamedFifoIsWrittenAsItGoes) {
    test::TempDir dir;
    FifoReader fifo(dir.path() / "fifo");
    ASSERT_TRUE(fifo.made());
    host::OutputFile out;
    std::string error;
    // A FIFO opened for writing in the ordinary way waits for a reader, so the FifoReader must be
    // in place before this call.
    ASSERT_TRUE(out.open("fifo", error, host::Delivery::streamed)) << error;
    // Bytes sent down a FIFO cannot be gone back to, so code that would patch an earlier part of
    // its output has to ask this first.
    EXPECT_FALSE(out.seekable());
    std::fputs("line\n", out.stream());
    ASSERT_TRUE(out.commit(error)) << error;
    EXPECT_EQ(fifo.text(), "line\n");
}

TEST(OutputFile, AFullDeviceIsAnErrorAndItsLinkStays) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    test::TempDir dir;
    // Writes to /dev/full fail as on a disk with no space left. Going through a link lets the test
    // see whether a failed commit removes or replaces the name it was given.
    fs::create_symlink("/dev/full", "full");
    for (host::Delivery d : {host::Delivery::at_end, host::Delivery::streamed}) {
        host::OutputFile out;
        std::string error;
        ASSERT_TRUE(out.open("full", error, d)) << error;
        // Five bytes fit in the stream's buffer, so fputs may well succeed and the failure appear
        // only when they are flushed. That is why commit's result is the one to test, for both
        // kinds of delivery.
        std::fputs("bytes", out.stream());
        EXPECT_FALSE(out.commit(error));
        // The message gives the name the caller used, 'full', and not the device behind the link.
        EXPECT_NE(error.find("cannot write 'full'"), std::string::npos) << error;
        EXPECT_TRUE(fs::is_symlink("full"));
    }
}

// ---- Through the executable ------------------------------------------------------------------

class Outputs : public test::ExeTest {
  protected:
    test::ExeOutcome run(std::vector<std::string> args) {
        // Every run through this helper is headless. start_exe adds no such option, so tests that
        // call it directly pass --headless themselves.
        args.insert(args.begin(), "--headless");
        return test::run_exe(dir_, args);
    }
    void put(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
    }
    std::string read(const std::string& name) { return test::slurp(dir_ / name); }
};

TEST_F(Outputs, AFailedStartLeavesEveryFileAsItWas) {
    // The bad option goes after a set of good ones, so the run must check all its outputs before
    // it opens the first. The last row reuses s.log, already taken by --sound-log, and so ends
    // with 2 where the others end with 3.
    struct Case {
        const char* what;
        std::vector<std::string> bad;
        int status;
    } cases[] = {
        {"a dump in no directory", {"--dump-bios", "missing/b.bin"}, 3},
        {"a recording in no directory", {"--record", "missing/r.rec"}, 3},
        {"a directory as the WAV", {"--wav", "."}, 3},
        {"two outputs on one file", {"--wav", "s.log"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are written again for each case, so damage done by one case cannot carry over
        // into the next.
        put("t.jsonl", "old trace\n");
        put("s.log", "old log\n");
        std::vector<std::string> args = {"--keys",      "x 5 x",   "--max-frames", "20",
                                         "--trace",     "t.jsonl", "--sound-log",  "s.log",
                                         "--dump-text", "text.txt"};
        args.insert(args.end(), c.bad.begin(), c.bad.end());
        test::ExeOutcome r = run(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(read("t.jsonl"), "old trace\n");
        EXPECT_EQ(read("s.log"), "old log\n");
        // text.txt was a good output but did not exist before, so its absence shows that the
        // failed start made no new file, and the exact list rules out temporaries too.
        EXPECT_EQ(entries(dir_), (std::vector<std::string>{"s.log", "t.jsonl"}));
    }
}

TEST_F(Outputs, AFileIsReplacedByAWholeOneAndAShotNeverTakenLeavesNone) {
    put("t.jsonl", "old trace\n");
    // The run ends at frame 20. The shot for frame 999999999999 never comes due and must leave no
    // x.png, while the one for frame 20 falls on the last frame and must still be taken.
    test::ExeOutcome r = run({"--keys", "x 5 x", "--max-frames", "20", "--trace", "t.jsonl",
                              "--shot", "999999999999:x.png", "--shot", "20:y.bin"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The trace has one line for each frame, so 20 frames give 20 lines and nothing of "old trace"
    // is left among them.
    EXPECT_EQ(test::lines_of(read("t.jsonl")).size(), 20u);
    EXPECT_EQ(fs::file_size(dir_ / "y.bin"), 16384u);
    EXPECT_EQ(entries(dir_), (std::vector<std::string>{"t.jsonl", "y.bin"}));
}

TEST_F(Outputs, TwoOutputsOnOneFileAreRefused) {
    put("x", "kept");
    fs::create_symlink("x", dir_ / "link");
    // Each row is option, name, option, name, which is why the failure text prints c[1] and c[3].
    // The rows cover the same name, a link against "./x", and a file that does not exist yet.
    const std::vector<std::vector<std::string>> cases = {
        {"--trace", "x", "--sound-log", "x"},
        {"--trace", "x", "--record", "x"},
        {"--trace", "link", "--dump-bios", "./x"},
        {"--dump-text", "new.bin", "--shot", "5:new.bin"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--keys", "x 5 x", "--max-frames", "10"};
        args.insert(args.end(), c.begin(), c.end());
        test::ExeOutcome r = run(args);
        EXPECT_EQ(r.status, 2) << c[1] << " " << c[3];
        EXPECT_NE(r.err.find("same file"), std::string::npos) << r.err;
        EXPECT_EQ(read("x"), "kept");
        EXPECT_FALSE(fs::exists(dir_ / "new.bin"));
    }
}

TEST_F(Outputs, AnOutputNeverWritesOverAFileTheRunReads) {
    // The replay cases need a real recording, so one is made by the program itself. Were this run
    // to fail, they could end with an error of another kind.
    ASSERT_EQ(run({"--keys", "x 5 x", "--max-frames", "30", "--record", "r.rec"}).status, 0);
    put("k.txt", "x 5 x\n");
    put("c.conf", "volume = 50\n");
    // These two are read by the run without any option naming them, so a refusal has to call them
    // the title picture and the victory picture.
    put("korvane.ttl", "title");
    put("korvane.win", "victory");
    fs::create_symlink("r.rec", dir_ / "link");
    fs::create_hard_link(dir_ / "k.txt", dir_ / "hard");
    fs::create_directory(dir_ / "sub");
    // In the refused rows an output option and an input option lead to one file. The words in
    // named must include both options or the picture, and mostly the input's name as it was given:
    // with "--replay link" that is 'link', not 'r.rec'.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> named;  // in the one line of a refusal
    } cases[] = {
        {{"--replay", "r.rec", "--trace", "r.rec"}, 2, {"--trace", "--replay", "'r.rec'"}},
        {{"--replay", "r.rec", "--record", "r.rec"}, 2, {"--record", "--replay", "'r.rec'"}},
        {{"--replay", "link", "--wav", "r.rec"}, 2, {"--wav", "--replay", "'link'"}},
        {{"--replay", "r.rec", "--wav", "link"}, 2, {"--wav", "--replay", "'r.rec'"}},
        {{"--keys-file", "k.txt", "--trace", "hard"}, 2, {"--trace", "--keys-file", "'k.txt'"}},
        {{"--keys-file", "k.txt", "--dump-bios", "sub/../k.txt"},
         2,
         {"--dump-bios", "--keys-file"}},
        {{"--keys", "", "--config", "c.conf", "--trace", "c.conf"},
         2,
         {"--trace", "--config", "'c.conf'"}},
        // Not there yet: the same place.
        {{"--keys", "", "--config", "new.conf", "--sound-log", "sub/../new.conf"},
         2,
         {"--sound-log", "--config", "'new.conf'"}},
        {{"--keys", "", "--dump-text", "korvane.ttl"}, 2, {"--dump-text", "title picture"}},
        {{"--keys", "", "--wav", "korvane.win"}, 2, {"--wav", "victory picture"}},
        // A device is no file to lose.
        {{"--keys-file", "/dev/null", "--trace", "/dev/null"}, 0, {}},
        {{"--keys-file", "k.txt", "--trace", "t.jsonl"}, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--max-frames", "10"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(testing::PrintToString(args));
        // The bytes of the recording are not known here, so they are taken before each run and
        // compared after it.
        std::string rec = read("r.rec");
        test::ExeOutcome r = run(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 2) {
            // One line says it all (a missing settings file has had its own before it).
            std::vector<std::string> lines = test::lines_of(r.err);
            ASSERT_FALSE(lines.empty());
            for (const std::string& word : c.named)
                EXPECT_NE(lines.back().find(word), std::string::npos) << word << " in " << r.err;
        }
        EXPECT_EQ(read("r.rec"), rec);
        EXPECT_EQ(read("k.txt"), "x 5 x\n");
        EXPECT_EQ(read("c.conf"), "volume = 50\n");
        EXPECT_EQ(read("korvane.ttl"), "title");
        EXPECT_EQ(read("korvane.win"), "victory");
        // This file is named as the settings and as an output but exists in neither role, so a
        // refused run must not have created it.
        EXPECT_FALSE(fs::exists(dir_ / "new.conf"));
        // The last row is accepted and writes this trace. Removing a file that is not there is no
        // error, so the refused rows can come through here too.
        fs::remove(dir_ / "t.jsonl");
    }
}

TEST_F(Outputs, FifosAreReadByTheirReaders) {
    // The trace streams as the game runs; the text screen comes whole at the end.
    FifoReader trace(dir_ / "trace");
    // Two readers on two threads: if one thread read both in turn, the program could block on the
    // FIFO not yet being read and neither side would move.
    FifoReader text(dir_ / "text");
    ASSERT_TRUE(trace.made() && text.made());
    test::ExeOutcome r =
        run({"--keys", "x 5 x", "--max-frames", "15", "--trace", "trace", "--dump-text", "text"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The run is over by now, so both writers have gone. There is one trace line for each of the
    // 15 frames, and the text screen has 25 rows.
    EXPECT_EQ(test::lines_of(trace.text()).size(), 15u);
    EXPECT_EQ(test::lines_of(text.text()).size(), 25u);
}

TEST_F(Outputs, AFullDiskIsAnErrorAndTheLinkToItStays) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    fs::create_symlink("/dev/full", dir_ / "full.png");
    fs::create_symlink("/dev/full", dir_ / "full.txt");
    test::ExeOutcome r =
        run({"--keys", "", "--dump-screen", "full.png", "--dump-text", "full.txt"});
    EXPECT_EQ(r.status, 3);
    // Both names must appear: failing on the first output must not keep the second failure from
    // being reported.
    EXPECT_NE(r.err.find("cannot write 'full.png'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot write 'full.txt'"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir_ / "full.png"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "full.txt"));
}

TEST_F(Outputs, OneFailedOutputReplacesNoneOfTheOthers) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    fs::create_symlink("/dev/full", dir_ / "full");
    fs::create_symlink("/dev/full", dir_ / "full.png");
    // The three fail at different kinds of output: the sound, the text dump, and a shot due at
    // frame 10 of 20, in the middle of the run.
    const std::vector<std::vector<std::string>> failing = {
        {"--wav", "full"}, {"--dump-text", "full"}, {"--shot", "10:full.png"}};
    for (const auto& f : failing) {
        SCOPED_TRACE(f[0]);
        put("t.jsonl", "old trace\n");
        put("r.rec", "old recording\n");
        std::vector<std::string> args = {"--keys",      "x 5 x",   "--max-frames", "20",
                                         "--trace",     "t.jsonl", "--record",     "r.rec",
                                         "--dump-bios", "b.bin"};
        args.insert(args.end(), f.begin(), f.end());
        test::ExeOutcome r = run(args);
        EXPECT_EQ(r.status, 3);
        // The closing quote is left out on purpose, so that the text matches both 'full' and
        // 'full.png'.
        EXPECT_NE(r.err.find("cannot write 'full"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("none is replaced"), std::string::npos) << r.err;
        EXPECT_EQ(read("t.jsonl"), "old trace\n");
        EXPECT_EQ(read("r.rec"), "old recording\n");
        // b.bin could have been written without trouble, yet it must not appear. The run puts its
        // regular files in place only when all the outputs have succeeded.
        EXPECT_EQ(entries(dir_),
                  (std::vector<std::string>{"full", "full.png", "r.rec", "t.jsonl"}));
    }
}

// Starts the executable in dir with standard output on out, the rest on /dev/null.
pid_t start_exe(const fs::path& dir, std::vector<std::string> args, int out) {
    // The program name goes in before the pointers are gathered, since inserting can move the
    // strings. argv points into args, which lives until the function returns, and execv needs the
    // null at its end.
    args.insert(args.begin(), KORVANE_EXE);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The child leaves by _exit, never by return or exit, so it neither runs the tests' own
        // exit handlers nor flushes their copied buffers. Status 127 marks a directory or program
        // that could not be reached.
        if (chdir(dir.c_str()) != 0) _exit(127);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out >= 0 ? out : null, 1);
        dup2(null, 2);
        execv(KORVANE_EXE, argv.data());
        _exit(127);
    }
    return pid;
}

int wait_exe(pid_t pid) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // An exit status lies between 0 and 255, so -1 cannot be mistaken for one; it stands for an
    // end by signal.
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

TEST_F(Outputs, StandardOutputIsWrittenAsTheShellOpenedIt) {
    put("log", "before\n");
    // The child inherits this open file, append mode included. Truncating it, or putting a new
    // file in its place, would lose "before".
    int log = open((dir_ / "log").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(log, 0);
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--dump-text", "/dev/stdout"}, 0},  // appended, as ">>" asked
        {{"--dump-bios", "/dev/fd/987"}, 3},  // not open
        {{"--trace", "/dev/stdout", "--dump-text", "/proc/self/fd/1"}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--keys", ""};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Each program is waited for before the next starts, so their output cannot mix in the
        // log.
        EXPECT_EQ(wait_exe(start_exe(dir_, args, log)), c.status) << c.args[1];
    }
    close(log);
    std::vector<std::string> lines = test::lines_of(read("log"));
    // One line was there and the single successful dump adds 25, so 26 in all.
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines[0], "before");
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"log"});
}

TEST_F(Outputs, ASignalLeavesNoTemporaryBehind) {
    put("w.wav", "old");
    // A bare FIFO and not a FifoReader, because this test has to decide itself when the reading
    // stops.
    ASSERT_EQ(mkfifo((dir_ / "trace").c_str(), 0600), 0);
    pid_t pid = start_exe(
        dir_, {"--headless", "--keys", "x 9 x", "--trace", "trace", "--wav", "w.wav"}, -1);
    ASSERT_GT(pid, 0);
    // Once the trace comes the game is under way, and with the FIFO left unread it waits
    // there, its WAV half written.
    int fd = open((dir_ / "trace").c_str(), O_RDONLY);
    char c = 0;
    // The global read is meant; the fixture has a member of the same name that would hide it.
    EXPECT_EQ(::read(fd, &c, 1), 1);
    EXPECT_EQ(c, '{');
    kill(pid, SIGTERM);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // The reading end stays open until the program is gone. Closed sooner, the program could fail
    // on a broken pipe and end for another reason than SIGTERM.
    close(fd);
    // The parent must see a death by SIGTERM and not an ordinary exit, even though the temporary
    // for the WAV is cleared away first.
    EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGTERM) << wstatus;
    EXPECT_EQ(read("w.wav"), "old");
    EXPECT_EQ(entries(dir_), (std::vector<std::string>{"trace", "w.wav"}));
}

}  // namespace
