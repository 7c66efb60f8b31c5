#include "host/shared/tracing_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/game_main.h"
#include "state/trace_line.h"
#include "support/test_host.h"

namespace {

// Every host writes --trace through this decorator: one line per frame, and every call reaching
// the host inside.
TEST(TracingHost, OneTraceLinePerFrameAndEveryCallPassedOn) {
    test::TestHost inner;
    test::fresh_machine(inner);
    inner.blocking_keys = {test::key_char('x'), test::key_char('9'), test::key_char('x')};
    inner.max_frames = 30;
    std::vector<std::string> expected;
    inner.on_frame = [&] { expected.push_back(game::trace_line(inner.frames)); };

    std::vector<std::string> lines;
    int64_t frames_seen_by_inner = -1;
    host::TracingHost traced(inner, [&](const std::string& line) {
        lines.push_back(line);
        frames_seen_by_inner = inner.frames;
    });
    pc::set_host(&traced);
    try {
        game::main();
    } catch (const pc::ProcessExit&) {
    }
    pc::set_host(nullptr);

    EXPECT_EQ(inner.frames, 30);
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines, expected);
    EXPECT_NE(lines[0].find("\"frame\":1,"), std::string::npos);
    // The last line was handed over before the host inside ended the run at its frame end.
    EXPECT_EQ(frames_seen_by_inner, 29);
    EXPECT_GT(inner.waits, 30);  // the game's delays reached the host inside
}

}  // namespace
