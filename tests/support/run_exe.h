// Runs the built game (KORVANE_EXE) from a test, in a directory of the test's own, and reads
// back what it wrote: for the tests that drive the executable end to end.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test {

struct ExeOutcome {
    int status = -1;     // the exit status; -1 when it did not exit
    std::string err;     // what it wrote on standard error
    long peak_kib = -1;  // its peak resident memory, when measured
};

// A whole file's bytes; empty when it cannot be read.
inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of text, without their ends.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A fixture with a fresh, empty directory of the test's own (dir_), named after it and
// removed at the end.
class ExeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(t->test_suite_name()) + "." + t->name();
        std::replace(name.begin(), name.end(), '/', '_');  // parameterised names
        dir_ = std::filesystem::temp_directory_path() /
               ("korvane-" + std::to_string(getpid()) + "-" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
};

#ifdef _WIN32
// One argument as the C runtime's command-line parser reads it back.
inline std::string quoted_arg(const std::string& a) {
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
    std::string q = "\"";
    size_t slashes = 0;
    for (char c : a) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        q.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        q += c;
    }
    q.append(slashes * 2, '\\');
    return q + "\"";
}

// Whether run_exe can measure a run's peak memory: not on Windows, or not under Wine, which
// reports no peak for a process that has ended.
constexpr bool kPeakMeasured = false;
// Windows' limit on a command line, the program's own name included.
constexpr size_t kLongestCommandLine = 32000;

// Windows: the same, by CreateProcess.
inline ExeOutcome run_exe(const std::filesystem::path& dir, const std::vector<std::string>& args,
                          bool measure_peak = false) {
    (void)measure_peak;
    std::string err_path = (dir / ".stderr").string();
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE null_in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
    HANDLE null_out = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_EXISTING, 0, nullptr);
    HANDLE err = CreateFileA(err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = null_in;
    si.hStdOutput = null_out;
    si.hStdError = err;
    std::string line = quoted_arg(KORVANE_EXE);
    for (const auto& a : args) line += " " + quoted_arg(a);
    // The player's own settings file is neither read nor written by a test.
    std::string config = (dir / ".config").string();
    const char* old = std::getenv("APPDATA");
    std::string saved = old ? old : "";
    _putenv_s("APPDATA", config.c_str());
    PROCESS_INFORMATION pi = {};
    ExeOutcome r;
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       dir.string().c_str(), &si, &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(pi.hProcess, &code)) r.status = static_cast<int>(code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    _putenv_s("APPDATA", saved.c_str());
    CloseHandle(null_in);
    CloseHandle(null_out);
    CloseHandle(err);
    r.err = slurp(err_path);
    std::filesystem::remove(err_path);
    return r;
}
#else
constexpr bool kPeakMeasured = true;
constexpr size_t kLongestCommandLine = SIZE_MAX;

// Runs the executable with args in dir, standard input and output on /dev/null. With
// measure_peak, through korvane_peak_memory, which notes the game's peak memory.
inline ExeOutcome run_exe(const std::filesystem::path& dir, const std::vector<std::string>& args,
                          bool measure_peak = false) {
    std::string err_path = (dir / ".stderr").string();
    std::string peak_path = (dir / ".peak").string();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        // The player's own settings file is neither read nor written by a test.
        setenv("XDG_CONFIG_HOME", (dir / ".config").c_str(), 1);
        int in = open("/dev/null", O_RDONLY);
        int out = open("/dev/null", O_WRONLY);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
#ifdef KORVANE_PEAK_MEMORY_EXE
        if (measure_peak) {
            // Under AddressSanitizer, freed blocks are held back for a while to catch late uses;
            // a small hold keeps the peak about the game's own memory.
            const char* asan = getenv("ASAN_OPTIONS");
            std::string held = std::string(asan ? asan : "") + ":quarantine_size_mb=4";
            setenv("ASAN_OPTIONS", held.c_str(), 1);
            argv.push_back(const_cast<char*>(KORVANE_PEAK_MEMORY_EXE));
            argv.push_back(peak_path.data());
        }
#endif
        argv.push_back(const_cast<char*>(KORVANE_EXE));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ExeOutcome r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.err = slurp(err_path);
    std::filesystem::remove(err_path);
    if (measure_peak) {
        std::string peak = slurp(peak_path);
        if (!peak.empty()) r.peak_kib = std::stol(peak);
        std::filesystem::remove(peak_path);
    }
    return r;
}
#endif

}  // namespace test
