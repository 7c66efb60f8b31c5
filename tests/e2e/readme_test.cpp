// README and the manual show what the program does: every one of the window's keys in the key
// table (as the window's F1 shows them), every machine of the table of machines.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "host/sdl/window_keys.h"
#include "host/shared/plain_text.h"
#include "platform/host_calls.h"

namespace {

std::string source_file(const char* name) {
    std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Readme, KeyTableHasEveryWindowKey) {
    std::string readme = source_file("README.md");
    ASSERT_FALSE(readme.empty());
    for (const host::WindowKey& k : host::kWindowKeys) {
        std::string row = std::string("\n| ") + k.keys + " | " + k.does;
        EXPECT_NE(readme.find(row), std::string::npos) << row.substr(1);
    }
}

TEST(Readme, TheManualAndReadmeNameTheMachinesOfTheTable) {
    std::set<std::string> table;
    for (const pc::MachineModel& m : pc::machine_models()) table.insert(m.name);

    // The manual's --machine entry: the names it sets in bold, up to the next entry.
    std::string manual = source_file("data/korvane.6.in");
    size_t from = manual.find(".BI \\-\\-machine");
    ASSERT_NE(from, std::string::npos);
    std::istringstream entry(manual.substr(from, manual.find("\n.TP", from) - from));
    std::set<std::string> bold;
    for (std::string line; std::getline(entry, line);) {
        std::istringstream words(line);
        std::string macro, word;
        if (words >> macro >> word && (macro == ".B" || macro == ".BR") && word[0] != '\\')
            bold.insert(word);
    }
    EXPECT_EQ(bold, table);
    // The settings file's machine key.
    EXPECT_NE(manual.find("(" + host::machine_names() + ")"), std::string::npos);

    std::string readme = source_file("README.md");
    for (const std::string& name : table)
        EXPECT_NE(readme.find("\n| `" + name + "`"), std::string::npos) << name;
}

}  // namespace
