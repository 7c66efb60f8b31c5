// korvane: parses the command line, sets up the emulated PC, picks the host, runs the game and
// returns its status. The host writes its files after the game has ended; nothing calls exit().
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "flow/game_main.h"
#include "host/files/line_file.h"
#include "host/files/output_file.h"
#include "host/files/process.h"
#include "host/files/system.h"
#include "host/files/temporaries.h"
#include "host/headless/headless_host.h"
#include "host/program/command_line.h"
#include "host/program/recording.h"
#include "host/program/resume.h"
#include "host/program/start_command.h"
#include "host/program/utf8_locale.h"
#include "host/shared/options.h"
#include "host/shared/tracing_host.h"
#include "host/shared/window_host.h"
#include "platform/host_calls.h"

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

// Runs the game behind host, recorded or replayed as asked, and through the tracing host when
// trace is open (--trace, opened before the game by the caller). Every host runs the game
// through this. started says whether the game ran at all: it does not when --record cannot
// be opened, and then nothing is written.
int run_on(const host::Options& options, const host::Recording* replay, int32_t seed,
           pc::Host& host, host::LineFile& trace, bool& started,
           const host::Resuming* resuming = nullptr) {
    started = false;
    auto run = [&started](pc::Host& h) {
        started = true;
        return run_game(h);
    };
    if (!trace.is_open()) return host::run_recorded(options, replay, seed, host, run, resuming);
    host::TracingHost traced(host, [&trace](const std::string& line) { trace.write(line); });
    int status = host::run_recorded(options, replay, seed, traced, run, resuming);
    std::string error;
    if (started && !trace.close(error)) {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        status = 3;
    }
    return status;
}

bool open_trace(const host::Options& options, host::LineFile& trace, std::string& error) {
    return options.trace.empty() || trace.open(options.trace, error);
}

int run_headless(const host::Options& options, const host::Recording* replay, int32_t seed) {
    host::HeadlessHost headless(options);
    host::LineFile trace;
    std::string error;
    if (!headless.open_outputs(error) || !open_trace(options, trace, error)) {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        return 3;
    }
    bool started = false;
    int status = run_on(options, replay, seed, headless, trace, started);
    // A game that never ran writes nothing: every file keeps what it held.
    return started ? headless.finish(status) : status;
}

// The window host (or, in a build without one, the null window host that says so) plugs in
// here: it runs the game through run_game() and returns the status, or returns -1 when no
// window can be opened.
int run_window(const host::Options& options, const host::Recording* replay, int32_t seed) {
    std::string error;
    std::unique_ptr<host::WindowHost> window = host::make_window_host(options, error);
    if (!window) {
        std::fprintf(stderr, "korvane: %s; running headless\n", error.c_str());
        return -1;
    }
    host::LineFile trace;
    if (!open_trace(options, trace, error)) {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        return 3;
    }
    // A game cut short last time is offered back; this one is kept as it goes.
    std::string kept_at = host::resume_path(options);
    host::Recording kept;
    bool resume = false;
    if (!kept_at.empty()) {
        switch (host::load_kept_game(kept_at, kept, error)) {
            case host::KeptGame::found:
                switch (window->ask_resume()) {
                    case host::ResumeAnswer::resume:
                        resume = true;
                        break;
                    case host::ResumeAnswer::new_game:
                        break;
                    case host::ResumeAnswer::quit:
                        return 0;  // the game stays kept
                }
                break;
            case host::KeptGame::damaged:
                std::fprintf(stderr, "korvane: %s; it cannot be resumed\n", error.c_str());
                break;
            case host::KeptGame::none:
                break;
        }
    }
    if (resume) {
        pc::reset_machine(kept.adapter, kept.machine);
        pc::set_seed_override(kept.seed);
        seed = kept.seed;
        replay = &kept;
    }
    host::ResumeJournal journal;
    host::Resuming resuming;
    if (!kept_at.empty()) {
        host::Recording so_far = resume ? kept : host::Recording{};
        if (!resume) {
            so_far.seed = seed;
            so_far.adapter = pc::machine_adapter();
            so_far.machine = pc::machine_kind();
        }
        if (journal.start(kept_at, so_far, error))
            resuming.follow = [&journal](const host::Recording& r) { journal.follow(r); };
        else
            std::fprintf(stderr, "korvane: %s\n", error.c_str());
    }
    if (resume) {
        resuming.catch_up = kept.calls;
        resuming.hand_over = [&window] { window->catch_up(false); };
        window->catch_up(true);
    }
    bool started = false;
    int status = run_on(options, replay, seed, *window, trace, started, &resuming);
    journal.finish();  // the game ended: nothing to resume
    window.reset();
    // Only bookmark's command, and only when this game queued it: nothing a player, a key
    // script or a recording typed ever reaches the shell.
    host::hand_off_start_command(options.type_start_command);
    return status;
}

}  // namespace

int main(int argc, char* argv[]) {
    host::use_standard_streams();
    pc::set_message_utf8(host::utf8_locale());
    host::Options options;
    host::ParseOutcome parsed = host::parse_command_line(argc, argv, options);
    if (!parsed.run) {
        std::fputs(parsed.out.c_str(), stdout);
        std::fputs(parsed.err.c_str(), stderr);
        return parsed.status;
    }
    std::fputs(parsed.err.c_str(), stderr);  // a damaged settings file: the run goes on

    host::Recording replay;
    if (!options.replay.empty()) {
        std::string error;
        if (!host::load_recording(options.replay, replay, error)) {
            std::fprintf(stderr, "korvane: %s\n", error.c_str());
            return 2;
        }
        options.adapter = replay.adapter;
        options.seed = replay.seed;
        if (options.machine_given && options.machine != replay.machine)
            std::fprintf(stderr,
                         "korvane: --replay plays on the recording's machine, %s, not on "
                         "--machine %s\n",
                         pc::machine_kind_name(replay.machine),
                         pc::machine_kind_name(options.machine));
        options.machine = replay.machine;
    }
    const host::Recording* replaying = options.replay.empty() ? nullptr : &replay;

    // Every output is checked before anything runs, so a bad one costs no file its contents,
    // and none may write over a file the run reads.
    pc::set_data_dirs(host::default_data_dirs(host::executable_dir(argv[0])));
    std::vector<host::NamedFile> outputs = host::output_files(options);
    std::vector<host::NamedFile> inputs = host::input_files(options);
    inputs.push_back({"the title picture", pc::pcx_file_path(game::kTitlePicture)});
    inputs.push_back({"the victory picture", pc::pcx_file_path(game::kVictoryPicture)});
    std::vector<std::string> names;
    for (const host::NamedFile& out : outputs) names.push_back(out.name);
    std::string error;
    int refused = host::check_outputs(names, error);
    if (refused == 0) refused = host::check_inputs(inputs, outputs, error);
    if (refused != 0) {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        return refused;
    }
    // A reader that goes away is a failed write (status 3), not the end of the process.
    host::ignore_lost_readers();

    pc::reset_machine(options.adapter, options.machine);
    int32_t seed =
        options.seed >= 0 ? options.seed : static_cast<int32_t>(std::time(nullptr) & 0xFFFF);
    pc::set_seed_override(seed);

    // The files are replaced together at the end, or none of them.
    host::OutputsTogether outputs_together(names);
    int status = -1;
    if (!options.headless) status = run_window(options, replaying, seed);
    if (status < 0) {
        host::remove_temporaries_on_signals();
        status = run_headless(options, replaying, seed);
    }
    if (!outputs_together.put_in_place(error)) {
        std::fprintf(stderr, "korvane: %s\n", error.c_str());
        status = 3;
    }
    return status;
}
