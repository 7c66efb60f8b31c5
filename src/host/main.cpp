// korvane: parses the command line, sets up the emulated PC, picks the host, runs the game and
// returns its status. The host writes its files after the game has ended; nothing calls exit().
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>

#include "flow/startup.h"
#include "host/command_line.h"
#include "host/headless_host.h"
#include "host/options.h"
#include "platform/machine.h"
#include "platform/services.h"

namespace {

// Runs the whole game behind host; an end of the process anywhere in it comes back here as
// its status. Every host (and any decorator wrapped around one) runs the game through this.
int run_game(pc::Host& host) {
    pc::set_host(&host);
    int status = 0;
    try {
        game::main();
    } catch (const pc::ProcessExit& e) {
        status = e.status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvane: internal error: %s\n", e.what());
        status = 1;
    }
    pc::set_host(nullptr);
    return status;
}

int run_headless(const host::Options& options) {
    host::HeadlessHost headless(options);
    std::string error;
    if (!headless.open_outputs(error)) {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        return 3;
    }
    // --record/--replay decorators wrap the host here, before the game runs.
    int status = run_game(headless);
    return headless.finish(status);
}

// The window host, when this build has one, plugs in here: it runs the game through
// run_game() and returns the status, or returns -1 when no window can be opened.
int run_window(const host::Options& options) {
    (void)options;
    return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
    host::Options options;
    host::ParseOutcome parsed = host::parse_command_line(argc, argv, options);
    if (!parsed.run) {
        std::fputs(parsed.out.c_str(), stdout);
        std::fputs(parsed.err.c_str(), stderr);
        return parsed.status;
    }

    pc::reset_machine(options.adapter);
    pc::set_data_dirs(host::default_data_dirs(host::executable_dir(argv[0])));
    int32_t seed =
        options.seed >= 0 ? options.seed : static_cast<int32_t>(std::time(nullptr) & 0xFFFF);
    pc::set_seed_override(seed);

    if (!options.headless) {
        int status = run_window(options);
        if (status >= 0) return status;
        std::fprintf(stderr, "korvane: no window host in this build; running headless\n");
    }
    return run_headless(options);
}
