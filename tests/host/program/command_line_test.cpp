/*
 * Feeds argument lists to the command-line parser inside the test process and checks what comes
 * back. The parser fills an Options object and returns an outcome: whether to run the game, the
 * exit status if not, and the texts for standard output and error. Good input is checked field by
 * field, bad input by its status and by the words that its message must contain. The help is
 * checked as text, line by line, so a change to its layout or group headings can fail tests here.
 */
#include "host/program/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "host/program/version.h"
#include "support/run_exe.h"

namespace {

// The parser's two results kept together, so a test can look at the outcome and the fields it
// filled.
struct Parsed {
    host::ParseOutcome outcome;
    host::Options options;
};

Parsed parse(std::initializer_list<const char*> args) {
    // The program's name takes the place of argv[0], which is not an option; the arguments of the
    // test follow it.
    std::vector<const char*> argv = {"korvane"};
    argv.insert(argv.end(), args);
    Parsed p;
    p.outcome = host::parse_command_line(static_cast<int>(argv.size()), argv.data(), p.options);
    return p;
}

TEST(CommandLine, NoOptionsRunsTheGameWithDefaults) {
    Parsed p = parse({});
    EXPECT_TRUE(p.outcome.run);
    EXPECT_FALSE(p.options.headless);
    // -1 stands for no seed given. It cannot be mistaken for a real one, as seeds run from 0 to
    // 65535.
    EXPECT_EQ(p.options.seed, -1);
    EXPECT_EQ(p.options.adapter, pc::Adapter::vga);
    EXPECT_EQ(p.options.machine, pc::MachineKind::pc);
    // The default machine is also pc, so only this flag tells a bare start from --machine pc.
    EXPECT_FALSE(p.options.machine_given);
    EXPECT_EQ(p.options.max_frames, -1);
    EXPECT_TRUE(p.options.speaker_filter);
}

// The values include edge cases: 65535 is the largest seed, and s.PNG has its ending in capitals.
TEST(CommandLine, HeadlessOptionsLandInTheirFields) {
    Parsed p =
        parse({"--headless", "--seed",        "65535", "--keys",      "x 5 x",      "--max-frames",
               "300",        "--dump-screen", "s.PNG", "--shot",      "20:f20.bin", "--shot",
               "7:a:b.png",  "--dump-text",   "t.txt", "--dump-bios", "b.bin",      "--sound-log",
               "s.log",      "--wav",         "s.wav", "--trace",     "t.jsonl"});
    ASSERT_TRUE(p.outcome.run) << p.outcome.err;
    const host::Options& o = p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seed, 65535);
    EXPECT_EQ(o.script, "x 5 x");
    EXPECT_EQ(o.max_frames, 300);
    EXPECT_EQ(o.dump_screen, "s.PNG");
    using Shot = std::pair<int64_t, std::string>;
    // Shots keep the order they were given in, not that of their frames. The text is split at the
    // first colon only, so 7:a:b.png is frame 7 and the file a:b.png.
    EXPECT_EQ(o.shots, (std::vector<Shot>{{20, "f20.bin"}, {7, "a:b.png"}}));
    EXPECT_EQ(o.dump_text, "t.txt");
    EXPECT_EQ(o.dump_bios, "b.bin");
    EXPECT_EQ(o.sound_log, "s.log");
    EXPECT_EQ(o.wav, "s.wav");
    EXPECT_EQ(o.trace, "t.jsonl");
}

// These options are accepted without --headless, and the four plain switches do not cancel one
// another.
TEST(CommandLine, WindowOptionsLandInTheirFields) {
    Parsed p =
        parse({"--scale", "3", "--fullscreen", "--no-aspect", "--integer-scale", "--mute",
               "--volume", "40", "--no-speaker-filter", "--record", "r.txt", "--replay", "p.txt"});
    ASSERT_TRUE(p.outcome.run) << p.outcome.err;
    const host::Options& o = p.options;
    EXPECT_EQ(o.scale, 3);
    EXPECT_TRUE(o.fullscreen && o.no_aspect && o.integer_scale && o.mute);
    EXPECT_EQ(o.volume, 40);
    EXPECT_FALSE(o.speaker_filter);
    EXPECT_EQ(o.record, "r.txt");
    EXPECT_EQ(o.replay, "p.txt");
}

TEST(CommandLine, WindowSizeAsTheSettingsFileSaysIt) {
    Parsed p = parse({"--window-size", "1024X700"});
    ASSERT_TRUE(p.outcome.run) << p.outcome.err;
    EXPECT_EQ(p.options.window_width, 1024);
    EXPECT_EQ(p.options.window_height, 700);
    // Scale stays 0, the value for not given; giving both a size and a scale is an error, as the
    // bad cases show.
    EXPECT_EQ(p.options.scale, 0);
}

// One row for each adapter name, with the last in capitals to show that case does not matter.
TEST(CommandLine, EveryAdapterName) {
    const std::pair<const char*, pc::Adapter> cases[] = {
        {"vga", pc::Adapter::vga},         {"cga", pc::Adapter::cga},
        {"mcga", pc::Adapter::mcga},       {"ega", pc::Adapter::ega},
        {"ega64", pc::Adapter::ega64},     {"egamono", pc::Adapter::egamono},
        {"ibm8514", pc::Adapter::ibm8514}, {"hercules", pc::Adapter::hercules},
        {"att400", pc::Adapter::att400},   {"pc3270", pc::Adapter::pc3270},
        {"NONE", pc::Adapter::none},
    };
    for (const auto& [name, adapter] : cases) {
        Parsed p = parse({"--adapter", name});
        ASSERT_TRUE(p.outcome.run) << name << ": " << p.outcome.err;
        EXPECT_EQ(p.options.adapter, adapter) << name;
    }
}

TEST(CommandLine, EveryMachineNameInAnyCase) {
    const std::pair<const char*, pc::MachineKind> cases[] = {{"pc", pc::MachineKind::pc},
                                                             {"TURBO", pc::MachineKind::turbo},
                                                             {"At", pc::MachineKind::at},
                                                             {"instant", pc::MachineKind::instant}};
    for (const auto& [name, kind] : cases) {
        Parsed p = parse({"--machine", name});
        ASSERT_TRUE(p.outcome.run) << name << ": " << p.outcome.err;
        EXPECT_EQ(p.options.machine, kind) << name;
        // Set by every name, pc included, even though that equals the default.
        EXPECT_TRUE(p.options.machine_given);
    }
}

struct BadCase {
    std::vector<const char*> args;
    // Part of the message that must appear: usually the option or the value it refused.
    const char* mentioned;
};

// Covers numbers out of range or malformed, empty values, options given twice or against each
// other, and unknown names. Control characters in a value come back escaped, so the byte 0x1B is
// printed as \x1B and does not reach the terminal raw.
TEST(CommandLine, BadInputEndsWithStatus2AndSaysWhat) {
    const BadCase cases[] = {
        {{"--seed", "65536"}, "--seed"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "abc"}, "--seed"},
        {{"--seed", "0x10"}, "'0x10' is not a seed (a whole number 0..65535"},
        {{"--seed", ""}, "is not a seed"},
        {{"--seed", "+5"}, "is not a seed"},
        {{"--seed", "1", "--seed", "2"}, "--seed"},
        {{"--replay", ""}, "--replay: an empty file name"},
        {{"--keys-file", ""}, "--keys-file: an empty file name"},
        {{"--record", ""}, "--record: an empty file name"},
        {{"--headless", "--wav", ""}, "--wav: an empty file name"},
        {{"--headless", "--dump-screen", ""}, "--dump-screen: an empty file name"},
        {{"--trace", ""}, "--trace: an empty file name"},
        {{"--adapter", "tandy"}, "tandy"},
        {{"--machine", "xt"}, "--machine: unknown machine 'xt' (pc, turbo, at, instant)"},
        {{"--machine", ""}, "--machine: unknown machine ''"},
        {{"--machine", "XT\x1b"}, "--machine: unknown machine 'XT\\x1B' (pc, turbo"},
        {{"--max-frames", "0"}, "--max-frames"},
        {{"--volume", "101"}, "--volume"},
        {{"--scale", "-2"}, "--scale"},
        {{"--window-size", "200x100"}, "--window-size: '200x100' is not WIDTHxHEIGHT"},
        {{"--window-size", "800"}, "--window-size"},
        {{"--window-size", ""}, "--window-size"},
        {{"--window-size", "800x600", "--scale", "2"}, "--scale"},
        {{"--shot", "x:f.bin"}, "x:f.bin"},
        {{"--shot", "0:f.bin"}, "0:f.bin"},
        {{"--shot", ":f.bin"}, ":f.bin"},
        {{"--shot", "5"}, "'5'"},
        {{"--shot", "5:f.txt"}, "f.txt"},
        {{"--dump-screen", "s.jpg"}, "s.jpg"},
        {{"--dump-screen", ".png"}, ".png"},
        {{"--keys", "x @fzz"}, "token 2 '@fzz'"},
        {{"--keys", "x", "--keys-file", "k.txt"}, "--keys"},
        {{"--keys-file", "/nonexistent-dir/k.txt"}, "/nonexistent-dir/k.txt"},
        {{"--no-such-option"}, "--no-such-option"},
        {{"stray"}, "stray"},
    };
    for (const auto& c : cases) {
        // The rows hold vectors, which parse() does not take, so the argument list is built here
        // in the same way.
        std::vector<const char*> argv = {"korvane"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // New for each case, so nothing set by one row can make the next one fail or pass.
        host::Options options;
        auto o = host::parse_command_line(static_cast<int>(argv.size()), argv.data(), options);
        EXPECT_FALSE(o.run) << c.args[0];
        EXPECT_EQ(o.status, 2) << c.args[0];
        EXPECT_NE(o.err.find(c.mentioned), std::string::npos) << c.args[0] << ": " << o.err;
        // Errors go to the error text alone; standard output stays empty.
        EXPECT_TRUE(o.out.empty());
    }
}

// Zero must not be taken for the missing seed, which is -1.
TEST(CommandLine, SeedZeroIsASeed) {
    Parsed p = parse({"--seed", "0"});
    ASSERT_TRUE(p.outcome.run) << p.outcome.err;
    EXPECT_EQ(p.options.seed, 0);
}

TEST(CommandLine, ABadKeyScriptFileIsNamedWithTheLine) {
    // The process number in the name keeps test programs running at the same time from sharing the
    // file.
    std::string path = (std::filesystem::temp_directory_path() /
                        ("korvane-cl-" + std::to_string(getpid()) + ".keys"))
                           .string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x 5 x\n\n@f10 right @f20\x1b[2J left\n", f);
    std::fclose(f);
    Parsed p = parse({"--keys-file", path.c_str()});
    // Removed before the checks; the parser has read it by now, and a failed check leaves no file
    // behind.
    std::remove(path.c_str());
    EXPECT_FALSE(p.outcome.run);
    EXPECT_NE(p.outcome.err.find("'" + path + "' line 3: token 6 '@f20\\x1B[2J'"),
              std::string::npos)
        << p.outcome.err;
}

// Both requests end the run without an error: run is false as for bad input, but the status is 0
// and the text is in out.
TEST(CommandLine, HelpAndVersionPrintAndEndWithStatus0) {
    Parsed help = parse({"--help"});
    EXPECT_FALSE(help.outcome.run);
    EXPECT_EQ(help.outcome.status, 0);
    for (const char* option :
         {"--headless", "--keys-file", "--shot", "--adapter", "--machine", "--record"})
        EXPECT_NE(help.outcome.out.find(option), std::string::npos) << option;

    // Every machine of the table, with what it is.
    for (const pc::MachineModel& m : pc::machine_models())
        EXPECT_NE(help.outcome.out.find(std::string(m.name) + " (" + m.what), std::string::npos)
            << m.name;

    Parsed version = parse({"--version"});
    EXPECT_FALSE(version.outcome.run);
    EXPECT_EQ(version.outcome.status, 0);
    EXPECT_NE(version.outcome.out.find(host::version()), std::string::npos);
}

// The group whose heading comes last before the option's line in the help.
std::string group_of(const std::string& help, const std::string& option) {
    // Remembers the latest heading while walking down the help: a line that is not indented and
    // ends with a colon.
    std::string group;
    for (const std::string& line : test::lines_of(help)) {
        if (!line.empty() && line[0] != ' ' && line.back() == ':') group = line;
        // The blank after the option's name keeps --keys from matching the line of --keys-file.
        if (line.rfind("  " + option + " ", 0) == 0) return group;
    }
    // Equals no heading, so an option missing from the help fails with a message that says so.
    return "(not in the help)";
}

TEST(CommandLine, HelpShowsEachOptionInItsGroupOnOneLine) {
    const std::string help = parse({"--help"}).outcome.out;
    const std::pair<const char*, const char*> cases[] = {
        {"--config", "Settings:"},
        {"--no-config", "Settings:"},
        {"--scale", "Window:"},
        {"--no-type-start", "Window:"},
        {"--mute", "Sound:"},
        {"--volume", "Sound:"},
        {"--no-speaker-filter", "Sound:"},
        {"--replay", "Recordings:"},
        {"--trace", "Output (headless only, but --trace):"},
        {"--wav", "Output (headless only, but --trace):"},
        {"--keys", "Headless:"},
        {"--keys-file", "Headless:"},
    };
    for (const auto& [option, group] : cases) EXPECT_EQ(group_of(help, option), group) << option;
    // Every option's text on the option's own line; one blank line between groups.
    for (const std::string& line : test::lines_of(help)) {
        if (line.rfind("  --", 0) == 0) {
            // Three blanks in a row after the option's name mark the gap before its description.
            // An option whose text was moved to the next line would have no such gap.
            EXPECT_NE(line.find("   ", 4), std::string::npos) << line;
        }
    }
    EXPECT_EQ(help.find("Excludes"), std::string::npos) << help;
    // Three newlines together would be two blank lines in a row.
    EXPECT_EQ(help.find("\n\n\n"), std::string::npos) << help;
}

}  // namespace
