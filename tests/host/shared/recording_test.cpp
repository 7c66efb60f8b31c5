// Recordings: their text (what a damaged or foreign one gets), and the recording and replaying
// hosts around a scripted host.
#include "host/shared/recording.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/shared/key_delivery.h"
#include "host/shared/recording_hosts.h"
#include "platform/machine.h"
#include "platform/services.h"
#include "support/key_buffer.h"

namespace {

using test::buffer_contents;

// ---- The text -------------------------------------------------------------------------------

const char kGood[] =
    "korvane-recording 1\n"
    "seed 4711\n"
    "adapter 1\n"
    "machine turbo\n"
    "key 3 120 45\n"
    "key 3 53 6 5000000\n"
    "key 90 0 72\n"
    "end 120\n";

TEST(RecordingFile, ReadsWhatItWrites) {
    host::Recording r;
    std::string error;
    ASSERT_TRUE(host::parse_recording(kGood, "good", r, error)) << error;
    EXPECT_EQ(r.seed, 4711);
    EXPECT_EQ(r.adapter, pc::Adapter::cga);
    EXPECT_EQ(r.machine, pc::MachineKind::turbo);
    ASSERT_EQ(r.keys.size(), 3u);
    EXPECT_EQ(r.keys[1].call, 3);
    EXPECT_EQ(r.keys[1].character, '5');
    EXPECT_EQ(r.keys[1].scan, 6);
    EXPECT_EQ(r.keys[2].character, 0);
    EXPECT_EQ(r.keys[2].scan, 72);
    EXPECT_EQ(r.keys[0].came_us, 0);
    EXPECT_EQ(r.keys[1].came_us, 5000000);
    EXPECT_EQ(r.keys[2].came_us, 0);
    EXPECT_EQ(r.calls, 120);
    EXPECT_EQ(host::recording_text(r), kGood);
}

// Recordings from before the machine line kept the pace of the delays alone, and replay so.
TEST(RecordingFile, WithoutAMachineLineItIsInstant) {
    host::Recording r;
    std::string error;
    ASSERT_TRUE(host::parse_recording("korvane-recording 1\nseed 4\nend 7\n", "old", r, error))
        << error;
    EXPECT_EQ(r.machine, pc::MachineKind::instant);
}

TEST(RecordingFile, DamagedOrForeignFilesAreRefusedWithAReason) {
    struct Case {
        std::string text;
        std::string says;
    };
    const std::string head = "korvane-recording 1\nseed 1\n";
    const Case cases[] = {
        {"", "not a korvane recording"},
        {"P1\n3 2\n", "not a korvane recording"},
        {"korvane-recording\nseed 1\nend 0\n", "not a korvane recording"},
        {"korvane-recording 2\nseed 1\nend 0\n", "version 2"},
        {"korvane-recording 1\nend 0\n", "no seed"},
        {"korvane-recording 1\nseed 65536\nend 0\n", "line 2"},
        {"korvane-recording 1\nseed -1\nend 0\n", "seed"},
        {head + "adapter 77\nend 0\n", "adapter"},
        {head + "machine xt\nend 0\n", "the machine is pc, turbo, at or instant"},
        {head + "machine\nend 0\n", "line 3"},
        {head + "key 5 1 2\nkey 4 1 2\nend 9\n", "out of order"},
        {head + "key 0 1 2\nend 9\n", "line 3"},
        {head + "key 5 256 2\nend 9\n", "line 3"},
        {head + "key 5 1\nend 9\n", "line 3"},
        {head + "key 5 x 2\nend 9\n", "line 3"},
        {head + "key 99999999999999999999 1 2\nend 9\n", "line 3"},
        {head + "key 5 1 2\n", "cut short"},
        {head + "key 9 1 2\nend 5\n", "line 4"},  // ends before its last key
        {head + "end 0\nkey 1 1 1\n", "follow the end"},
        {head + "mouse 1 2\nend 0\n", "unknown line"},
        {std::string("korvane-recording 1\nseed 1\0\nend 0\n", 33), "line 2"},
        {"korvane-recording 01\nseed 1\nend 0\n", "not a korvane recording"},
        {"korvane-recording +1\nseed 1\nend 0\n", "not a korvane recording"},
        {head + "seed 2\nend 0\n", "line 3: a second seed line"},
        {head + "adapter 1\nadapter 1\nend 0\n", "line 4: a second adapter line"},
        {head + "machine pc\nmachine pc\nend 0\n", "line 4: a second machine line"},
        {head + "key 05 1 2\nend 9\n", "line 3"},
        {head + "key -0 1 2\nend 9\n", "line 3"},
        {head + "key 2305843009213693952 1 2\nend 9\n", "line 3"},  // past a quarter of 2^63
        {head + "# " + std::string(300, 'c') + "\nend 0\n", "line 3: longer than 256"},
        {head + "\x1b]0;owned\x07 1\nend 0\n", "unknown line '\\x1B]0;owned\\x07'"},
        {head + "key 3 1 2 500\nkey 3 1 2\nend 9\n", "line 4: a key after the timed key"},
        {head + "key 3 1 2 500\nkey 4 1 2 500\nend 9\n", "line 4: the time of a key goes back"},
        {head + "key 3 1 2 500\nkey 4 1 2 499\nend 9\n", "line 4: the time of a key goes back"},
        {head + "key 3 1 2 0\nend 9\n", "line 3: a key is 'key CALL CHARACTER SCAN'"},
        {head + "key 3 1 2 -7\nend 9\n", "line 3"},
        {head + "key 3 1 2 0500\nend 9\n", "line 3"},
        {head + "key 3 1 2 2305843009213693952\nend 9\n", "line 3"},
        {head + "key 3 1 2 500 1\nend 9\n", "line 3"},
        {head + "key 3 1 2 5x\nend 9\n", "line 3"},
        {head + std::string(200, 'w') + "\nend 0\n",
         "unknown line '" + std::string(40, 'w') + "...'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        host::Recording r;
        std::string error;
        EXPECT_FALSE(host::parse_recording(c.text, "f.rec", r, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find("f.rec"), std::string::npos) << error;
    }
}

TEST(RecordingFile, NumbersTakeAllNineteenDigitsTheCallCountAllows) {
    const std::string text =
        "korvane-recording 1\nseed 0\nadapter -2\nmachine at\n"
        "key 2305843009213693951 1 2 2305843009213693951\nend 2305843009213693951\n";
    host::Recording r;
    std::string error;
    ASSERT_TRUE(host::parse_recording(text, "long.rec", r, error)) << error;
    EXPECT_EQ(r.calls, INT64_MAX / 4);
    EXPECT_EQ(r.keys.at(0).came_us, INT64_MAX / 4);
    EXPECT_EQ(r.adapter, pc::Adapter::none);
    EXPECT_EQ(host::recording_text(r), text);
}

// ---- The hosts ------------------------------------------------------------------------------

// A host whose keys come at given calls (counted as the recording counts them).
class ScriptedHost : public pc::Host {
  public:
    std::map<int64_t, std::vector<std::pair<uint8_t, uint8_t>>> keys;
    std::map<int64_t, int64_t> key_times;  // the machine time of a wait's key, by call
    int64_t calls = 0;
    std::string log;  // p w k f: the calls that reached this host

    void wait_until(int64_t) override { call('w'); }
    void poll() override { call('p'); }
    void wait_key() override { call('k'); }
    int64_t key_time_us() override { return key_times[calls]; }
    void speaker(int64_t, uint16_t, uint16_t) override {}
    void frame_end() override { call('f'); }

  private:
    void call(char c) {
        log += c;
        for (auto [ch, scan] : keys[++calls]) host::deliver_key(ch, scan);
    }
};

// Drives a host the way the game does and notes the buffer after each call.
std::vector<std::string> drive(pc::Host& h, const std::string& calls) {
    std::vector<std::string> seen;
    for (char c : calls) {
        if (c == 'p') h.poll();
        if (c == 'w') h.wait_until(0);
        if (c == 'f') h.frame_end();
        if (c == 'k') {
            if (pc::keys_waiting() == 0) h.wait_key();
        }
        if (c == 'g') {  // the game takes a key
            pc::getch();
            continue;
        }
        seen.push_back(buffer_contents());
    }
    return seen;
}

TEST(RecordingHosts, ReplayPutsTheSameKeysInAtTheSamePoints) {
    pc::reset_machine();
    ScriptedHost live;
    live.keys[2] = {{'x', 45}};
    live.keys[4] = {{0, 72}, {' ', 57}};  // two in one frame end
    live.keys[6] = {{'5', 6}};
    const std::string calls = "pwwfpggggkgpw";
    host::RecordingHost recorder(live, 99, pc::Adapter::vga, pc::machine().kind);
    std::vector<std::string> recorded = drive(recorder, calls);
    const host::Recording& r = recorder.recording();
    ASSERT_EQ(r.keys.size(), 4u);
    EXPECT_EQ(r.keys[0].call, 2);
    EXPECT_EQ(r.keys[1].call, 4);
    EXPECT_EQ(r.keys[2].call, 4);
    EXPECT_EQ(r.keys[3].call, 6);
    EXPECT_EQ(r.calls, 8);
    EXPECT_EQ(r.seed, 99);

    // A host with other keys of its own: only the recorded ones arrive, where they did.
    pc::reset_machine();
    ScriptedHost other;
    other.keys[1] = {{'q', 16}};
    other.keys[4] = {{'z', 44}};
    host::ReplayHost replay(other, r);
    EXPECT_EQ(drive(replay, calls), recorded);
    // The key wait was answered from the recording: the inner host only polled there.
    EXPECT_EQ(other.log, "pwwfpppw");
    EXPECT_TRUE(replay.used_up());
}

// A timed key the game waited for moved the machine's clock to its time; the replay moves it the
// same way, through the same call, whatever its own host says. A key that came no later than
// the clock stood moved nothing and is not noted.
TEST(RecordingHosts, AWaitsKeyTimeIsRecordedAndReplayed) {
    pc::reset_machine();
    ScriptedHost live;
    live.keys[2] = {{'x', 45}};
    live.key_times[2] = 5000000;
    live.keys[4] = {{'5', 6}};
    live.key_times[4] = 1;  // already past
    live.keys[6] = {{'y', 21}};
    live.key_times[6] = 9000000;
    const std::string calls = "pgwgwgp";
    host::RecordingHost recorder(live, 1, pc::Adapter::vga, pc::machine().kind);
    pc::set_host(&recorder);  // the game's getch() asks it
    drive(recorder, calls);
    pc::set_host(nullptr);
    const int64_t clock = pc::clock_us();
    ASSERT_GE(clock, 9000000);
    const host::Recording& r = recorder.recording();
    ASSERT_EQ(r.keys.size(), 3u);
    EXPECT_EQ(r.keys[0].came_us, 5000000);
    EXPECT_EQ(r.keys[1].came_us, 0);
    EXPECT_EQ(r.keys[2].came_us, 9000000);

    pc::reset_machine();
    ScriptedHost other;
    other.key_times[4] = 7000000;  // its own would-be key: not the recorded game's
    host::ReplayHost replay(other, r);
    pc::set_host(&replay);
    drive(replay, calls);
    pc::set_host(nullptr);
    EXPECT_EQ(pc::clock_us(), clock);
    EXPECT_TRUE(replay.used_up());
}

TEST(RecordingHosts, AfterTheRecordingTheInnerHostHasTheKeyboard) {
    pc::reset_machine();
    host::Recording r;
    r.keys = {{1, 'a', 30}};
    ScriptedHost inner;
    inner.keys[3] = {{'b', 48}};
    host::ReplayHost replay(inner, r);
    EXPECT_EQ(drive(replay, "pgwk"), (std::vector<std::string>{"97/30", "", "98/48"}));
    EXPECT_EQ(inner.log, "pwk");
}

// A run that ends inside a call (the last frame of --max-frames, the window closed): the keys
// the host typed in that call stay in the buffer as it typed them, and the recording ends with
// the call before.
TEST(RecordingHosts, KeysOfTheCallThatEndsTheRunAreNotRecordedButStayTyped) {
    struct EndingHost : ScriptedHost {
        void frame_end() override {
            ScriptedHost::frame_end();
            throw pc::ProcessExit{0};
        }
    };
    for (bool replaying : {false, true}) {
        SCOPED_TRACE(replaying ? "replay" : "record");
        pc::reset_machine();
        EndingHost inner;
        inner.keys[1] = {{'a', 30}};
        inner.keys[2] = {{'b', 48}};
        host::Recording none;
        none.keys = {{1, 'r', 19}, {9, 'r', 19}};
        host::ReplayHost replay(inner, none);
        host::RecordingHost recorder(replaying ? static_cast<pc::Host&>(replay) : inner, 1,
                                     pc::Adapter::vga, pc::MachineKind::pc);
        recorder.poll();
        EXPECT_THROW(recorder.frame_end(), pc::ProcessExit);
        const char* first = replaying ? "114" : "97";
        EXPECT_EQ(buffer_contents(), std::string(first) + (replaying ? "/19 98/48" : "/30 98/48"));
        ASSERT_EQ(recorder.recording().keys.size(), 1u);
        EXPECT_EQ(recorder.recording().keys[0].character, replaying ? 'r' : 'a');
        EXPECT_EQ(recorder.recording().calls, 2);
    }
}

// A resumed game: the replay is handed over to the player just before the first call past the
// recording's end, and the recording host shows the recording after every call.
TEST(RecordingHosts, AResumedReplayIsHandedOverWhereTheRecordingEnds) {
    pc::reset_machine();
    host::Recording r;
    r.keys = {{2, 'x', 45}};
    r.calls = 4;
    ScriptedHost inner;
    host::ReplayHost replay(inner, r);
    std::string log_at_hand_over = "never";
    replay.hand_over_after(r.calls, [&] { log_at_hand_over = inner.log; });
    host::RecordingHost recorder(replay, 1, pc::Adapter::vga, pc::MachineKind::pc);
    std::vector<int64_t> followed;
    recorder.after_each_call([&](const host::Recording& so_far) {
        followed.push_back(so_far.calls * 10 + static_cast<int64_t>(so_far.keys.size()));
    });
    drive(recorder, "pwgfwpw");
    EXPECT_EQ(log_at_hand_over, "pwfw");
    EXPECT_EQ(followed, (std::vector<int64_t>{10, 21, 31, 41, 51, 61}));
}

TEST(RecordingHosts, ReplayThatNoLongerFitsEndsWithStatus2) {
    pc::reset_machine();
    host::Recording r;
    r.keys = {{5, 'a', 30}};  // the game blocks at call 2, where nothing was recorded
    ScriptedHost inner;
    host::ReplayHost replay(inner, r);
    replay.poll();
    try {
        replay.wait_key();
        FAIL() << "no end";
    } catch (const pc::ProcessExit& e) {
        EXPECT_EQ(e.status, 2);
    }
}

}  // namespace
