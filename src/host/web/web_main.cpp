// The page's program: reads the URL's seed, machine, keys and maxframes, runs the game on the web
// host, and when the game ends tells the page, which offers to start again.
#include <emscripten.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "flow/game_main.h"
#include "host/shared/key_script.h"
#include "host/shared/plain_text.h"
#include "host/shared/tracing_host.h"
#include "host/web/web_host.h"
#include "platform/host_calls.h"
#include "state/game_state.h"

// The parameter's length in UTF-8 bytes, -1 when it is absent; copies at most size bytes.
EM_JS(int, korvane_js_param, (const char* name, char* out, int size), {
    const v = new URLSearchParams(location.search).get(UTF8ToString(name));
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
    for (;;) {
        pc::reset_machine(pc::Adapter::vga, machine);
        game::reset_game_state();
        pc::set_seed_override(seed >= 0 ? static_cast<int32_t>(seed)
                                        : static_cast<int32_t>(std::time(nullptr) & 0xFFFF));
        host::WebHost web(keys, scripted && problem.empty(), scripted ? max_frames : -1);
        // The page reads the last frame's line when asked; a scripted run's lines are all kept,
        // for the browser test to compare with a native run's.
        bool keep = scripted && problem.empty();
        host::TracingHost traced(web, [keep](const std::string& line) {
            last_line = line;
            korvane_js_trace(last_line.c_str(), keep);
        });
        pc::set_host(&traced);
        korvane_js_started(pc::screen().vram.data());
        int status = 0;
        if (problem.empty()) {
            try {
                game::main();
            } catch (const pc::ProcessExit& e) {
                status = e.status;
            }
        }
        web.present();
        pc::set_host(nullptr);
        // The start command left for a command interpreter has no meaning on a page.
        korvane_js_ended(status, problem.c_str());
        korvane_js_wait_restart();
        problem.clear();
        scripted = false;
    }
}
