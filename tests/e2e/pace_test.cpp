// The pace of play through the executable, read from the trace's clock: each machine's frames
// last their drawing time and their delays.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/run_exe.h"

namespace {

class Pace : public test::ExeTest {
  protected:
    // The clock at the end of every frame of a headless run, frame 1 first.
    std::vector<int64_t> clocks(const std::string& machine, const std::string& keys, int frames) {
        test::ExeOutcome r =
            test::run_exe(dir_, {"--headless", "--seed", "1", "--machine", machine, "--keys", keys,
                                 "--max-frames", std::to_string(frames), "--trace", "t.jsonl"});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<int64_t> out;
        for (const std::string& line : test::lines_of(test::slurp(dir_ / "t.jsonl"))) {
            const size_t at = line.rfind("\"clock_us\":");
            EXPECT_NE(at, std::string::npos) << line;
            if (at == std::string::npos) break;
            out.push_back(std::stoll(line.substr(at + 11)));
        }
        EXPECT_EQ(out.size(), static_cast<size_t>(frames));
        return out;
    }
};

// Up to the top of the passage, clear of the enemies of this seed: a section with nothing
// but the frame's own work, no shot, no crash.
std::string quiet_keys(int speed) {
    return "x " + std::to_string(speed) + " x @f1 up @f2 up @f3 up @f4 up @f5 up @f6 up";
}

// The 238 frames of a section: from the end of frame 1 to the end of frame 239.
int64_t section_us(const std::vector<int64_t>& c) {
    return c.size() < 239 ? 0 : c[238] - c[0];
}

TEST_F(Pace, ASectionOfQuietPlayOnEachMachine) {
    std::map<std::string, std::map<int, int64_t>> us;
    for (const char* machine : {"pc", "turbo", "at", "instant"})
        for (int speed : {9, 5, 0}) {
            SCOPED_TRACE(std::string(machine) + " speed " + std::to_string(speed));
            std::vector<int64_t> c = clocks(machine, quiet_keys(speed), 239);
            us[machine][speed] = section_us(c);
            if (std::string(machine) == "instant") {
                // The delays alone: 1 ms and the frame delay, (9 - speed) * 10 ms.
                for (size_t i = 1; i < c.size(); ++i)
                    ASSERT_EQ(c[i] - c[i - 1], 1000 + (9 - speed) * 10000) << "frame " << i + 1;
            }
        }
    // The IBM PC: some 22 frames a second at speed 9, some 7.4 at speed 0.
    EXPECT_GE(us["pc"][9], 8500000);
    EXPECT_LE(us["pc"][9], 13000000);
    EXPECT_GE(us["pc"][0], 28000000);
    EXPECT_LE(us["pc"][0], 36000000);
    for (int speed : {9, 5, 0}) {
        SCOPED_TRACE(speed);
        EXPECT_LT(us["instant"][speed], us["at"][speed]);
        EXPECT_LT(us["at"][speed], us["turbo"][speed]);
        EXPECT_LT(us["turbo"][speed], us["pc"][speed]);
    }
    // The speeds mean what they meant: 5 takes about twice as long as 9 on the PC, not forty
    // times as on the delays alone.
    EXPECT_GT(us["pc"][5] * 2, us["pc"][9] * 3);
    EXPECT_LT(us["pc"][5], us["pc"][9] * 3);
}

// The laser's line is drawn and erased while its tone plays: on the PC a firing frame lasts
// its 25 ms pause longer than a quiet one and the drawing's time on top.
TEST_F(Pace, AFiringFrameLastsItsPauseAndItsDrawing) {
    const std::string keys = quiet_keys(9) + " @f20 space";
    std::map<std::string, int64_t> longer;
    for (const char* machine : {"pc", "instant"}) {
        std::vector<int64_t> c = clocks(machine, keys, 22);
        ASSERT_EQ(c.size(), 22u);
        const int64_t quiet = c[19] - c[18], firing = c[20] - c[19];  // frames 20 and 21
        longer[machine] = firing - quiet;
    }
    EXPECT_EQ(longer["instant"], 25000);
    EXPECT_GT(longer["pc"], 25000 + 10000);
}

}  // namespace
