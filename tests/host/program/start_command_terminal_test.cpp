// The hand-off at exit, by the real executable in a pseudo-terminal, replaying a recording that
// leaves a shell command in the buffer: bookmark's start command, and nothing else, reaches the
// shell.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flow/startup.h"
#include "host/program/recording.h"
#include "host/program/start_command.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "support/run_exe.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

class StartCommandInTerminal : public test::ExeTest {
  protected:
    void SetUp() override {
        test::ExeTest::SetUp();
        // A whole game (title, speed 9, phase screen, Esc in the first frame, N to stop), and
        // the refusal of a machine without an adapter (any key): each with a shell command
        // typed along with its last key, that stays in the type-ahead buffer.
        make_recording({"--keys", "x 9 x @f1 esc n"}, "game.rec");
        make_recording({"--adapter", "none", "--keys", "x"}, "refused.rec");
        std::ofstream(dir_ / "off.conf") << "type_start = false\n";
    }

    void make_recording(std::vector<std::string> args, const std::string& name) {
        args.insert(args.begin(), {"--headless", "--record", name});
        test::ExeOutcome made = test::run_exe(dir_, args);
        ASSERT_EQ(made.status, 0) << made.err;
        host::Recording rec;
        std::string error;
        ASSERT_TRUE(host::load_recording((dir_ / name).string(), rec, error)) << error;
        ASSERT_FALSE(rec.keys.empty());
        int64_t last = rec.keys.back().call;
        for (char c : std::string("echo hi>PWNED\r"))
            rec.keys.push_back(host::RecordedKey{last, static_cast<uint8_t>(c), 0});
        std::ofstream(dir_ / name) << host::recording_text(rec);
    }

    struct InTerminal {
        int status = -1;
        bool tiocsti = false;  // whether this system lets a program type into its terminal
        std::string typed;     // what reached the terminal's input
        std::string err;
    };

    // Runs the executable with args as the foreground job of a new pseudo-terminal (or in a
    // process group of its own: the background), then reads what is waiting in the terminal's
    // input.
    InTerminal run(const std::vector<std::string>& args, bool background = false) {
        // No settings file but the test's own.
        std::vector<std::string> env_text = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                             "XDG_CONFIG_HOME=" + (dir_ / "config").string()};
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (v.rfind("SDL_", 0) != 0 && v.rfind("XDG_CONFIG_HOME=", 0) != 0)
                env_text.push_back(v);
        }
        std::vector<char*> env;
        for (auto& e : env_text) env.push_back(e.data());
        env.push_back(nullptr);
        std::vector<std::string> argv_text = {KORVANE_EXE};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string dir = dir_.string(), err = (dir_ / ".err").string(),
                    out = (dir_ / ".typed").string();

        int master = -1;
        pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0) {
            // The session leader, with the terminal as its own: raw, so bytes come as typed.
            termios t;
            tcgetattr(0, &t);
            cfmakeraw(&t);
            tcsetattr(0, TCSANOW, &t);
            int result = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            char probe = '#', back = 0;
            bool tiocsti = ioctl(0, TIOCSTI, &probe) == 0;
            int flags = fcntl(0, F_GETFL);
            fcntl(0, F_SETFL, flags | O_NONBLOCK);
            if (tiocsti) tiocsti = read(0, &back, 1) == 1 && back == '#';
            fcntl(0, F_SETFL, flags);
            if (write(result, tiocsti ? "1" : "0", 1) != 1) _exit(125);
            pid_t game = fork();
            if (game == 0) {
                if (background) setpgid(0, 0);
                if (chdir(dir.c_str()) != 0) _exit(127);
                int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                int null = open("/dev/null", O_WRONLY);
                dup2(null, 1);
                dup2(e, 2);
                execve(argv[0], argv.data(), env.data());
                _exit(127);
            }
            int wstatus = 0;
            waitpid(game, &wstatus, 0);
            fcntl(0, F_SETFL, flags | O_NONBLOCK);
            char buf[256];
            for (ssize_t n; (n = read(0, buf, sizeof buf)) > 0;)
                if (write(result, buf, static_cast<size_t>(n)) != n) _exit(125);
            _exit(WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 126);
        }
        InTerminal r;
        if (pid < 0) {
            ADD_FAILURE() << "forkpty";
            return r;
        }
        // Keep the terminal's output flowing until the session ends.
        char buf[4096];
        while (read(master, buf, sizeof buf) > 0) {
        }
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        close(master);
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        std::string result = test::slurp(out);
        r.tiocsti = !result.empty() && result[0] == '1';
        r.typed = result.empty() ? "" : result.substr(1);
        r.err = test::slurp(err);
        return r;
    }
};

TEST_F(StartCommandInTerminal, OnlyBookmarksCommandReachesTheShell) {
#ifndef KORVANE_HAVE_SDL
    GTEST_SKIP() << "no window host in this build";
#endif
    struct Case {
        const char* what;
        bool bookmark;
        std::vector<std::string> args;
        bool background;
        bool types;
        const char* says;  // on standard error, when nothing is typed
    } cases[] = {
        {"a game, no bookmark", false, {"--replay", "game.rec"}, false, false, ""},
        {"refused, no bookmark", false, {"--replay", "refused.rec"}, false, false, ""},
        {"refused, bookmark", true, {"--replay", "refused.rec"}, false, true, ""},
        {"in the background", true, {"--replay", "refused.rec"}, true, false, "foreground"},
        {"turned off", true, {"--replay", "refused.rec", "--no-type-start"}, false, false, ""},
        {"turned off in the settings",
         true,
         {"--replay", "refused.rec", "--config", "off.conf"},
         false,
         false,
         ""},
        {"headless", true, {"--replay", "game.rec", "--headless"}, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir_ / "bookmark");
        if (c.bookmark) std::ofstream(dir_ / "bookmark") << "";
        InTerminal r = run(c.args, c.background);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("running headless"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "PWNED"));
        if (c.types && r.tiocsti) {
            EXPECT_EQ(r.typed, "START\r");
            EXPECT_EQ(r.err.find("would have been"), std::string::npos) << r.err;
        } else if (c.types) {
            // This system lets no program type into a terminal: the line says what it would be.
            EXPECT_EQ(r.typed, "");
            EXPECT_NE(r.err.find("would have been: START<Enter>"), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.typed, "");
            if (*c.says)
                EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            else
                EXPECT_EQ(r.err.find("would have been"), std::string::npos) << r.err;
        }
    }
}

}  // namespace
