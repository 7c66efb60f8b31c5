// korvane_peak_memory PEAK_FILE PROGRAM [ARGS...]: runs PROGRAM, writes its peak resident
// memory in KiB to PEAK_FILE and ends with its status (128 + the signal when one ended it).
// The hostile-input tests run the game through this small program because a child's peak
// counts the memory of the process it was forked from: forked from here, that is next to none.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: korvane_peak_memory PEAK_FILE PROGRAM [ARGS...]\n");
        return 2;
    }
    pid_t pid = fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return 127;
    std::FILE* f = std::fopen(argv[1], "w");
    if (!f) return 127;
    std::fprintf(f, "%ld\n", usage.ru_maxrss);
    std::fclose(f);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
