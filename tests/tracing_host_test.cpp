#include "host/tracing_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "flow/startup.h"
#include "host/trace.h"
#include "support/test_host.h"

namespace {

// The window host writes --trace through this decorator: one line per frame, the same line the
// headless host writes, and every call reaching the host inside.
TEST(TracingHost, OneTraceLinePerFrameAndEveryCallPassedOn) {
    test::TestHost inner;
    test::fresh_machine(inner);
    inner.blocking_keys = {test::key_char('x'), test::key_char('9'), test::key_char('x')};
    inner.max_frames = 30;
    std::vector<std::string> expected;
    inner.on_frame = [&] { expected.push_back(host::trace_line(inner.frames)); };

    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    host::TracingHost traced(inner, out);
    pc::set_host(&traced);
    try {
        game::main();
    } catch (const pc::ProcessExit&) {
    }
    pc::set_host(nullptr);

    std::rewind(out);
    std::vector<std::string> lines;
    char buf[1024];
    while (std::fgets(buf, sizeof buf, out)) lines.emplace_back(buf, std::strlen(buf) - 1);
    std::fclose(out);
    EXPECT_EQ(inner.frames, 30);
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines, expected);
    EXPECT_NE(lines[0].find("\"frame\":1,"), std::string::npos);
    EXPECT_GT(inner.waits, 30);  // the game's delays reached the host inside
}

}  // namespace
