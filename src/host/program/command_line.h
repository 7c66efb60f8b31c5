// The command line: CLI11 turns argv into host::Options (options.h). Called by main; also the
// places the program looks for its data files.
#pragma once
#include <string>
#include <vector>

#include "host/files/output_file.h"
#include "host/shared/options.h"

namespace host {

// What parsing decided: run the game with the options, or print and end with status.
struct ParseOutcome {
    bool run = true;
    int status = 0;
    std::string out;  // for standard output (--help, --version)
    std::string err;  // for standard error (the message of a bad command line, or of a
                      // damaged settings file when the run goes ahead)
};

// Parses argv into options; a bad option, a bad key script or an unreadable --keys-file gives
// run == false, status 2 and a message. --help and --version give run == false, status 0.
// The settings file fills in what the command line left out (not headless, unless --config
// names one; never with --no-config).
ParseOutcome parse_command_line(int argc, const char* const argv[], Options& options);

// Every file the run may write, and every file it reads but the pictures, as given (empty for
// an option not given): checked together by main before the game runs.
std::vector<NamedFile> output_files(const Options& options);
std::vector<NamedFile> input_files(const Options& options);

// Where pictures are looked for after the current directory: next to the executable (build
// tree), the installation's data directory, and that directory as seen from the executable's
// folder (an installed tree that was moved).
std::vector<std::string> default_data_dirs(const std::string& exe_dir);

}  // namespace host
