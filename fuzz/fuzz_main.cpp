// A libFuzzer target around one of the checks of fuzz_checks.h (FUZZ_CHECK names which): the
// input is handed over in memory, and a broken promise stops the fuzzer with its reason.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz_checks.h"
#include "platform/message_text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pc::set_message_utf8(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string broken = fuzz::FUZZ_CHECK(std::span(data, size));
    if (!broken.empty()) {
        std::fprintf(stderr, "fuzz: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
