// korvane_pcx_corpus DIR: writes every PCX fixture into DIR as the fuzzer's seed corpus.
// Run by `make fuzz`.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/pcx_fixtures.h"

// Saves each fixture's bytes under its own name, replacing an older file, and carries on past a
// failed write so that one bad file costs only itself and the exit status 1.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvane_pcx_corpus DIR\n");
        return 2;
    }
    // Not checked here: without the directory, the opens below fail and are reported file by file.
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    bool ok = true;
    for (const auto& f : pcx_fixtures::fixtures()) {
        const auto path = std::filesystem::path(argv[1]) / (f.name + ".pcx");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(f.bytes.data()),
                  static_cast<std::streamsize>(f.bytes.size()));
        // Closing flushes what is still buffered, so a late write error shows in the test below.
        out.close();
        if (!out) {
            std::fprintf(stderr, "korvane_pcx_corpus: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
