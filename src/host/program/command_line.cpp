/*
 * Turns the arguments into Options in stages: CLI11 parses them, values kept as text are checked
 * and converted, the key script is read through once, and the settings file fills in what the
 * command line left open. A mistake on the command line ends in an outcome that does not run, with
 * status 2, while trouble with the settings file only leaves a message. The lists of output and
 * input files are built from the finished Options, so they are asked for after parsing.
 */
#include "host/program/command_line.h"

#include <CLI/CLI.hpp>
#include <climits>
#include <map>

#include "host/files/settings.h"
#include "host/files/system.h"
#include "host/program/version.h"
#include "host/shared/key_script.h"
#include "host/shared/plain_text.h"
#include "platform/host_calls.h"

namespace host {
namespace {

// Names are in lower case because the lookup lowers what was typed. The help and the error message
// for --adapter spell the same names out, so a new entry has to be added there too.
const std::map<std::string, pc::Adapter> kAdapters = {
    {"vga", pc::Adapter::vga},         {"cga", pc::Adapter::cga},
    {"mcga", pc::Adapter::mcga},       {"ega", pc::Adapter::ega},
    {"ega64", pc::Adapter::ega64},     {"egamono", pc::Adapter::egamono},
    {"ibm8514", pc::Adapter::ibm8514}, {"hercules", pc::Adapter::hercules},
    {"att400", pc::Adapter::att400},   {"pc3270", pc::Adapter::pc3270},
    {"none", pc::Adapter::none},
};

// The ending is compared in lower case, so "A.PNG" passes. The name must be longer than its
// ending, so ".png" alone is refused.
bool screen_dump_name(const std::string& file) {
    std::string l = lower(file);
    auto ends = [&l](const char* ext) {
        size_t n = std::char_traits<char>::length(ext);
        return l.size() > n && l.compare(l.size() - n, n, ext) == 0;
    };
    return ends(".png") || ends(".bin");
}

// The settings file's values, for every setting the command line did not give.
void apply_settings(const CLI::App& app, const Settings& s, Options& o) {
    // Goes by how often the option appeared, not by its value, so an option given with its default
    // value still wins over the settings file.
    auto given = [&app](const char* name) {
        const CLI::Option* opt = app.get_option_no_throw(name);
        return opt && opt->count() > 0;
    };
    // The file's size counts only when it has both numbers. Either size option on the command line
    // sets it aside, since --scale also decides the window's size.
    if (s.window_width && s.window_height && !given("--scale") && !given("--window-size")) {
        o.window_width = *s.window_width;
        o.window_height = *s.window_height;
    }
    if (s.fullscreen && !given("--fullscreen")) o.fullscreen = *s.fullscreen;
    if (s.volume && !given("--volume")) o.volume = *s.volume;
    if (s.mute && !given("--mute")) o.mute = *s.mute;
    if (s.speaker_filter && !given("--no-speaker-filter")) o.speaker_filter = *s.speaker_filter;
    // The file keeps the positive sense and Options the negative one, so the value is flipped:
    // aspect false becomes no_aspect true.
    if (s.aspect && !given("--no-aspect")) o.no_aspect = !*s.aspect;
    if (s.integer_scale && !given("--integer-scale")) o.integer_scale = *s.integer_scale;
    if (s.machine && !given("--machine")) o.machine = *s.machine;
    if (s.type_start && !given("--no-type-start")) o.type_start_command = *s.type_start;
    if (s.resume && !given("--no-resume")) o.resume = *s.resume;
    // No command line option sets this one, so the file's value is taken without asking.
    if (s.screenshot_dir) o.screenshot_dir = *s.screenshot_dir;
}

std::string in_quotes(const std::string& name) {
    return "'" + pc::message_text(name, 120) + "'";
}

// CLI11's help without its "Excludes:" notes, which push an option's text onto a line of its own.
class HelpFormatter final : public CLI::Formatter {
    std::string make_option_opts(const CLI::Option* opt) const override {
        std::string opts = CLI::Formatter::make_option_opts(opt);
        // When the option has no such note, find gives npos and substr keeps the whole text.
        return opts.substr(0, opts.find(" " + get_label("Excludes") + ":"));
    }
};

// The help: one blank line between the groups, not two.
std::string help_text(const CLI::App& app) {
    std::string text = app.help();
    // Each round takes one newline out of a run of three and searches again from the start, so
    // longer runs shrink to two as well: four newlines take two rounds.
    for (size_t at; (at = text.find("\n\n\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// --machine's help, from the table of machines.
std::string machine_help() {
    // The first model in the table is the one labelled as the default, so reordering the table
    // changes what the help claims.
    std::string help = "The PC whose pace the game keeps: ";
    bool first = true;
    for (const pc::MachineModel& m : pc::machine_models()) {
        if (!first) help += ", ";
        help += std::string(m.name) + " (" + m.what + (first ? "; default)" : ")");
        first = false;
    }
    return help;
}

// The message comes without a line end, which is added here. Status 2 marks a refused command
// line.
ParseOutcome failure(const std::string& message) {
    ParseOutcome o;
    o.run = false;
    o.status = 2;
    o.err = "korvane: " + message + "\n";
    return o;
}

}  // namespace

// Options is filled in place while parsing goes on, so after a failure it may be half changed; the
// caller looks at run before using it.
ParseOutcome parse_command_line(int argc, const char* const argv[], Options& options) {
    CLI::App app{"Korvane: fly the cave, shoot, refuel, survive eleven phases.", "korvane"};
    app.formatter(std::make_shared<HelpFormatter>());
    app.get_formatter()->column_width(30);

    // These are taken as text or as local flags first, because they are checked, converted or
    // inverted after the parse, with messages of their own.
    bool version = false;
    std::string adapter;
    std::string keys;
    std::string seed;
    std::string machine;
    std::vector<std::string> shots;
    bool no_speaker_filter = false;

    app.add_flag("--version", version, "Print the version and end");
    app.add_option("--seed", seed, "Seed the random source with N (0..65535)")->type_name("N");
    app.add_option("--adapter", adapter,
                   "What adapter detection reports: vga (default), cga, mcga, ega, ega64, "
                   "egamono, ibm8514, hercules, att400, pc3270, none")
        ->type_name("NAME");
    app.add_option("--machine", machine, machine_help())->type_name("NAME");

    auto* settings = "Settings";
    auto* config_opt =
        app.add_option("--config", options.config,
                       std::string("Settings from FILE instead of ") + host::settings_place_shown())
            ->type_name("FILE")
            ->group(settings);
    app.add_flag("--no-config", options.no_config, "No settings file: neither read nor written")
        ->excludes(config_opt)
        ->group(settings);

    auto* window = "Window";
    // The range check gets an empty description so that CLI11 does not print the range a second
    // time beside the help text, which already names it.
    auto* scale_opt =
        app.add_option("--scale", options.scale,
                       "Window size: N times 320x240 (4:3), 320x200 with --no-aspect; 1..32, "
                       "at most what fits the screen; 0 (default): fit the screen")
            ->type_name("N")
            ->check(CLI::Range(0, 32).description(""))
            ->group(window);
    std::string window_size;
    app.add_option("--window-size", window_size,
                   "Window size in pixels, at least 320x200, at most the screen (the settings' "
                   "window_size)")
        ->type_name("WxH")
        ->excludes(scale_opt)
        ->group(window);
    // CLI11 writes to a bound variable only when its option is given, so the defaults in Options
    // stand otherwise.
    app.add_flag("--fullscreen", options.fullscreen, "Start in full screen")->group(window);
    app.add_flag("--no-aspect", options.no_aspect, "No 4:3 aspect correction")->group(window);
    app.add_flag("--integer-scale", options.integer_scale, "Whole multiples of the picture only")
        ->group(window);
    // Options holds the positive sense, so the flag lands in a local and is applied after the
    // parse, and then only to switch resuming off.
    bool no_resume = false;
    app.add_flag("--no-resume", no_resume,
                 "Neither keep the game for resuming after a kill nor offer one kept")
        ->group(window);
    bool no_type_start = false;
    app.add_flag("--no-type-start", no_type_start,
                 "Never type bookmark's START into the terminal at the end")
        ->group(window);

    auto* sound = "Sound";
    app.add_flag("--mute", options.mute, "No sound")->group(sound);
    app.add_option("--volume", options.volume, "Sound volume in percent (0..100)")
        ->type_name("N")
        ->check(CLI::Range(0, 100).description(""))
        ->group(sound);
    app.add_flag("--no-speaker-filter", no_speaker_filter, "The raw square wave, unfiltered")
        ->group(sound);

    // Window or headless alike.
    auto* records = "Recordings";
    app.add_option("--record", options.record, "Write a recording of the run to FILE")
        ->type_name("FILE")
        ->group(records);
    app.add_option("--replay", options.replay, "Play back the recording in FILE")
        ->type_name("FILE")
        ->group(records);

    auto* headless = "Headless";
    app.add_flag("--headless", options.headless,
                 "No window, no audio: virtual clock, keys from --keys")
        ->group(headless);
    auto* keys_opt =
        app.add_option("--keys", keys, "Key script, e.g. \"x 5 x @f10 right @f200 esc n\"")
            ->type_name("SCRIPT")
            ->group(headless);
    // Excludes --keys because both end up in the same string, and the file's text would replace
    // the one typed.
    app.add_option("--keys-file", options.keys_file, "Read the key script from FILE")
        ->type_name("FILE")
        ->excludes(keys_opt)
        ->group(headless);
    app.add_option("--max-frames", options.max_frames, "End the run after game frame N")
        ->type_name("N")
        ->check(CLI::Range(int64_t{1}, int64_t{LLONG_MAX}).description(""))
        ->group(headless);

    auto* output = "Output (headless only, but --trace)";
    app.add_option("--trace", options.trace, "One JSON line of game state per game frame")
        ->group(output);
    app.add_option("--dump-screen", options.dump_screen,
                   "At the end, the screen: FILE.png picture or FILE.bin video memory")
        ->group(output);
    app.add_option("--shot", shots, "At the end of game frame N, the screen (repeatable)")
        ->type_name("N:FILE")
        ->group(output);
    app.add_option("--dump-text", options.dump_text, "At the end, the 80x25 text screen")
        ->group(output);
    app.add_option("--dump-bios", options.dump_bios, "At the end, the 256-byte BIOS data area")
        ->group(output);
    app.add_option("--sound-log", options.sound_log, "One line 'T HZ' per speaker change")
        ->group(output);
    app.add_option("--wav", options.wav, "The speaker as 16-bit mono 48000 Hz WAV")->group(output);

    // get_option throws for a name that is not registered, so this loop has to come after all of
    // these options are added.
    for (const char* file :
         {"--dump-screen", "--dump-text", "--dump-bios", "--sound-log", "--wav", "--trace"})
        app.get_option(file)->type_name("FILE");

    // CallForHelp derives from ParseError, so it is caught first; the other way round, --help
    // would be reported as a mistake.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        ParseOutcome o;
        o.run = false;
        o.out = help_text(app);
        return o;
    } catch (const CLI::ParseError& e) {
        // CLI11 quotes the arguments it refuses as they came.
        return failure(pc::message_text(e.what(), 200) + "\nRun with --help for the options.");
    }

    // Comes after the parse but before the value checks: "--version --seed x" prints the version,
    // while an unknown option beside --version is still refused.
    if (version) {
        ParseOutcome o;
        o.run = false;
        o.out = std::string("korvane ") + host::version() + "\n";
        return o;
    }
    options.speaker_filter = !no_speaker_filter;
    // The count shows whether the option was given, so an empty value goes to the size parser
    // instead of passing for an absent one.
    if (app.get_option("--window-size")->count() > 0 &&
        !parse_window_size(window_size, options.window_width, options.window_height))
        return failure("--window-size: '" + pc::message_text(window_size) +
                       "' is not WIDTHxHEIGHT of at least 320x200");
    if (no_type_start) options.type_start_command = false;
    if (no_resume) options.resume = false;

    // Elsewhere an empty name means the option was not given, so --wav "" would be silently
    // ignored if it were not refused here.
    for (const char* file : {"--record", "--replay", "--trace", "--keys-file", "--dump-screen",
                             "--dump-text", "--dump-bios", "--sound-log", "--wav"}) {
        const CLI::Option* o = app.get_option(file);
        if (o->count() > 0 && o->as<std::string>().empty())
            return failure(std::string(file) + ": an empty file name");
    }

    // Seed 0 is valid, so the option's count decides whether there is one. Without it options.seed
    // keeps its value, and main takes a seed from the time when that is negative.
    if (app.get_option("--seed")->count() > 0) {
        std::optional<int64_t> value = decimal(seed, 5, 0, 65535);
        if (!value)
            return failure("--seed: '" + pc::message_text(seed) +
                           "' is not a seed (a whole number 0..65535 that starts the random "
                           "source in place of the time)");
        options.seed = static_cast<int32_t>(*value);
    }

    if (!adapter.empty()) {
        // Upper and lower case are alike here: "VGA" finds vga.
        auto it = kAdapters.find(lower(adapter));
        if (it == kAdapters.end())
            return failure("--adapter: unknown adapter '" + pc::message_text(adapter) +
                           "' (vga, cga, mcga, ega, ega64, egamono, ibm8514, hercules, att400, "
                           "pc3270, none)");
        options.adapter = it->second;
    }

    // Kept apart from the machine itself, because a machine from the settings file lands in the
    // same field later and could not be told from one given here.
    options.machine_given = app.get_option("--machine")->count() > 0;
    if (options.machine_given && !machine_named(machine, options.machine))
        return failure("--machine: unknown machine '" + pc::message_text(machine) + "' (" +
                       machine_names() + ")");

    if (!options.dump_screen.empty() && !screen_dump_name(options.dump_screen))
        return failure("--dump-screen: '" + pc::message_text(options.dump_screen, 120) +
                       "' must end in .png or .bin");
    for (const std::string& shot : shots) {
        // Split at the first colon, so the file name may hold more of them: "10:a:b.png" is frame
        // 10 and file "a:b.png". Without a colon there is no frame, and the refusal below comes
        // before colon + 1 is used.
        size_t colon = shot.find(':');
        std::optional<int64_t> frame =
            colon == std::string::npos
                ? std::nullopt
                : decimal(std::string_view(shot).substr(0, colon), 12, 1, INT64_MAX);
        if (!frame)
            return failure("--shot: '" + pc::message_text(shot, 120) +
                           "' is not FRAME:FILE with a frame from 1");
        std::string file = shot.substr(colon + 1);
        // This also refuses an empty name, as in "10:".
        if (!screen_dump_name(file))
            return failure("--shot: '" + pc::message_text(file, 120) +
                           "' must end in .png or .bin");
        options.shots.emplace_back(*frame, file);
    }

    if (!options.keys_file.empty()) {
        std::string error;
        if (!read_key_script_file(options.keys_file, keys, error)) return failure(error);
    }
    // A trial run through the whole script, so that a bad token is refused before the game starts;
    // the keys themselves are dropped. The reader is declared outside the try block because the
    // handler asks it for the line it stopped at.
    KeyScriptReader script(keys);
    try {
        while (script.next()) {
        }
    } catch (const KeyScriptError& e) {
        // Only a script file has line numbers worth naming; a script typed after --keys is
        // reported by its token alone.
        if (options.keys_file.empty()) return failure(std::string("key script: ") + e.what());
        return failure("key script file '" + pc::message_text(options.keys_file, 120) + "' line " +
                       std::to_string(script.line()) + ": " + e.what());
    }
    // Moved only now, after the last use of the reader made from keys.
    options.script = std::move(keys);

    // A headless run is the same everywhere: it reads settings only when told which.
    ParseOutcome outcome;
    // With --headless alone this block is skipped, and settings_file and settings_writable keep
    // their defaults; --headless with --config FILE reads that file.
    if (!options.no_config && (!options.headless || !options.config.empty())) {
        std::string path = options.config.empty() ? default_settings_path() : options.config;
        Settings settings;
        std::string message;
        // An empty path means there is no default place for settings. It counts as unreadable but
        // leaves the message empty, so nothing is said and the file is not marked writable.
        SettingsRead read =
            path.empty() ? SettingsRead::unreadable : read_settings(path, settings, message);
        // The XDG file is missing until the window first saves; one named is a mistake.
        if (read == SettingsRead::missing && !options.config.empty())
            message = "no settings file " + in_quotes(path);
        if (read == SettingsRead::unreadable || read == SettingsRead::missing)
            if (!message.empty()) message += "; the defaults are used";
        // A settings problem is only a warning: run and status are left alone, unlike in
        // failure().
        if (!message.empty()) outcome.err = "korvane: " + message + "\n";
        // Comes after the command line has been fully applied, and a setting the file does not
        // hold is an empty optional that changes nothing.
        apply_settings(app, settings, options);
        options.settings_file = path;
        // A missing file still counts as writable, since it can be created; one that could not be
        // read does not.
        options.settings_writable = read != SettingsRead::unreadable;
    }
    return outcome;
}

// Pairs each option's name with its path. Options that were not given are listed too, with an
// empty path, so the caller has to skip those. Each --shot adds an entry of its own under the same
// name.
std::vector<NamedFile> output_files(const Options& options) {
    std::vector<NamedFile> files = {
        {"--trace", options.trace},
        {"--sound-log", options.sound_log},
        {"--wav", options.wav},
        {"--record", options.record},
        {"--dump-screen", options.dump_screen},
        {"--dump-text", options.dump_text},
        {"--dump-bios", options.dump_bios},
    };
    for (const auto& shot : options.shots) files.push_back({"--shot", shot.second});
    return files;
}

// The labels are phrases meant to stand inside a message, and paths may be empty here as well. The
// settings path is the one parse_command_line settled on, whether named by --config or found by
// default.
std::vector<NamedFile> input_files(const Options& options) {
    return {
        {"the file --replay reads", options.replay},
        {"the file --keys-file reads", options.keys_file},
        {options.config.empty() ? "the settings file" : "the file --config reads",
         options.settings_file},
    };
}

// The directory comes without a slash at its end: "/opt/k" gives "/opt/k/data". The last entry
// joins "/" to the macro as adjacent literals, so the macro has to be a string literal.
std::vector<std::string> default_data_dirs(const std::string& exe_dir) {
    return {exe_dir + "/data", KORVANE_INSTALL_DATADIR, exe_dir + "/" KORVANE_DATADIR_FROM_BINDIR};
}

}  // namespace host
