// The page's program: reads the URL's seed, machine, keys and maxframes, runs the game on the web
// host, and when the game ends tells the page, which offers to start again. A recording the
// player gives the page restarts the game as its replay, and the game a killed tab left is
// offered back before anything runs; a played game is kept for that as it goes.
#include <emscripten.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "flow/game_main.h"
#include "host/shared/kept_game.h"
#include "host/shared/key_script.h"
#include "host/shared/plain_text.h"
#include "host/shared/recording.h"
#include "host/shared/recording_hosts.h"
#include "host/shared/tracing_host.h"
#include "host/web/page_recordings.h"
#include "host/web/web_host.h"
#include "platform/host_calls.h"
#include "state/game_state.h"

// The parameter's length in UTF-8 bytes, -1 when it is absent; copies at most size bytes.
EM_JS(int, korvane_js_param, (const char* name, char* out, int size), {
    const v = korvane.host.param(UTF8ToString(name));
    if (v == null) return -1;
    const length = lengthBytesUTF8(v);
    if (length < size) stringToUTF8(v, out, size);
    return length;
});
EM_JS(void, korvane_js_trace, (const char* line, int keep), { korvane.host.trace(line, keep); });
EM_JS(void, korvane_js_started, (const uint8_t* vram), { korvane.host.started(vram); });
EM_JS(void, korvane_js_ended, (int status, const char* message),
      { korvane.host.ended(status, UTF8ToString(message)); });
EM_ASYNC_JS(void, korvane_js_wait_restart, (), { await korvane.host.waitRestart(); });

namespace {

// A URL parameter, whole (NULs and all); nullopt when it is absent. A value longer than the
// longest key script is refused, as the command line refuses such a file.
std::optional<std::string> param(const char* name, std::string& problem) {
    int length = korvane_js_param(name, nullptr, 0);
    if (length < 0) return std::nullopt;
    if (static_cast<size_t>(length) > host::kMaxKeyScriptBytes) {
        if (problem.empty())
            problem = std::string(name) + ": longer than " +
                      std::to_string(host::kMaxKeyScriptBytes) + " bytes";
        return std::string();
    }
    std::string value(static_cast<size_t>(length) + 1, '\0');
    korvane_js_param(name, value.data(), length + 1);
    value.resize(static_cast<size_t>(length));
    return value;
}

// The last frame's trace line, which the page reads only when asked (window.korvane.last).
std::string last_line;

// Thrown out of the game when the player gave the page a recording: the game starts again as
// its replay.
struct ReplayGiven {};

// The game kept from a tab that was killed, when the player wants it back.
std::optional<host::Recording> kept_game_to_resume() {
    host::Recording kept;
    std::string error;
    switch (host::load_page_kept_game(kept, error)) {
        case host::KeptGame::found:
            if (host::ask_page_resume()) return kept;
            break;
        case host::KeptGame::damaged:
            host::page_notice(error + "; it cannot be resumed");
            break;
        case host::KeptGame::none:
            break;
    }
    return std::nullopt;
}

}  // namespace

int main() {
    std::string problem;
    std::string keys = param("keys", problem).value_or("");
    std::optional<std::string> frames_text = param("maxframes", problem);
    std::optional<std::string> seed_text = param("seed", problem);
    bool scripted = !keys.empty() || frames_text.has_value();
    long long seed = -1, max_frames = -1;
    if (seed_text) {
        auto v = host::decimal(*seed_text, 5, 0, 65535);
        if (!v && problem.empty())
            problem = "seed: '" + pc::message_text(*seed_text) +
                      "' is not a seed (a whole number 0..65535 that starts the random source " +
                      "in place of the time)";
        seed = v.value_or(-1);
    }
    if (frames_text) {
        auto v = host::decimal(*frames_text, 15, 0, int64_t{1} << 40);
        if (!v && problem.empty())
            problem = "maxframes: '" + pc::message_text(*frames_text) +
                      "' is not a number of frames (a whole number from 0)";
        max_frames = v.value_or(-1);
    }
    try {
        host::check_key_script(keys);
    } catch (const host::KeyScriptError& e) {
        if (problem.empty()) problem = std::string("key script: ") + e.what();
    }
    if (!problem.empty()) scripted = false;
    pc::MachineKind machine = pc::MachineKind::pc;
    std::string machine_name = param("machine", problem).value_or("");
    if (!machine_name.empty() && !host::machine_named(machine_name, machine) && problem.empty()) {
        problem = "machine: unknown machine '" + pc::message_text(machine_name) +
                  "' (pc, turbo, at, instant)";
        scripted = false;
    }
    host::tell_page_the_limits();
    std::optional<host::Recording> replay;
    bool resuming = false;
    if (!scripted && problem.empty()) {
        replay = kept_game_to_resume();
        resuming = replay.has_value();
    }
    for (;;) {
        pc::reset_machine(replay ? replay->adapter : pc::Adapter::vga,
                          replay ? replay->machine : machine);
        game::reset_game_state();
        int32_t game_seed = static_cast<int32_t>(seed >= 0 ? seed : std::time(nullptr) & 0xFFFF);
        if (replay) game_seed = replay->seed;
        pc::set_seed_override(game_seed);
        host::WebHost web(keys, scripted && problem.empty(), scripted ? max_frames : -1);
        // The page reads the last frame's line when asked; a scripted run's lines are all kept,
        // for the browser test to compare with a native run's.
        bool keep = scripted && problem.empty();
        host::TracingHost traced(web, [keep](const std::string& line) {
            last_line = line;
            korvane_js_trace(last_line.c_str(), keep);
        });
        pc::Host* h = &traced;
        std::optional<host::ReplayHost> replaying;
        if (replay) {
            h = &replaying.emplace(*h, *replay);
            // A resumed game catches up unseen and is the player's where it stopped.
            if (resuming) {
                replaying->hand_over_after(replay->calls, [&web] { web.catch_up(false); });
                web.catch_up(true);
            }
        }
        host::RecordingHost recorder(*h, game_seed, pc::machine_adapter(), pc::machine_kind());
        // A played game is kept for resuming; a scripted one, or a replay, is not.
        host::PageJournal journal;
        if (!scripted && problem.empty() && (!replay || resuming)) {
            host::Recording so_far;
            if (resuming) {
                so_far = *replay;
            } else {
                so_far.seed = game_seed;
                so_far.adapter = pc::machine_adapter();
                so_far.machine = pc::machine_kind();
            }
            journal.start(so_far);
            recorder.after_each_call([&journal](const host::Recording& r) { journal.follow(r); });
        }
        host::Recording given;
        web.look_at_page([&given] {
            if (!host::page_recording_waiting()) return;
            std::string error;
            if (host::take_page_recording(given, error)) throw ReplayGiven{};
            host::page_notice(error);
        });
        pc::set_host(&recorder);
        korvane_js_started(pc::screen().vram.data());
        int status = 0;
        bool restart = false;
        if (problem.empty()) {
            try {
                game::main();
            } catch (const pc::ProcessExit& e) {
                status = e.status;
            } catch (const ReplayGiven&) {
                restart = true;
            }
        }
        web.present();
        pc::set_host(nullptr);
        journal.finish();  // the game ended, or the player left it for a recording
        std::string message = replaying ? replaying->misfit() : problem;
        problem.clear();
        scripted = false;
        resuming = false;
        replay.reset();
        if (restart) {
            replay = std::move(given);
            continue;
        }
        // The start command left for a command interpreter has no meaning on a page.
        korvane_js_ended(status, message.c_str());
        korvane_js_wait_restart();
        // Started again by a recording given meanwhile, or as a new game.
        if (host::page_recording_waiting()) {
            std::string error;
            if (host::take_page_recording(given, error))
                replay = std::move(given);
            else
                host::page_notice(error);
        }
    }
}
