// The page's program: reads the URL's seed, machine, keys and maxframes, runs the game on the web
// host, and when the game ends tells the page, which offers to start again.
#include <emscripten.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "flow/game_main.h"
#include "host/shared/key_script.h"
#include "host/shared/plain_text.h"
#include "host/shared/tracing_host.h"
#include "host/web/web_host.h"
#include "platform/host_calls.h"
#include "state/game_state.h"

EM_JS(int, korvane_js_param, (const char* name, char* out, int size), {
    const v = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (v == null) return 0;
    stringToUTF8(v, out, size);
    return 1;
});
EM_JS(void, korvane_js_trace, (const char* line, int keep),
      { Korvane.trace(UTF8ToString(line), keep); });
EM_JS(void, korvane_js_started, (const uint8_t* vram), { Korvane.started(vram); });
EM_JS(void, korvane_js_ended, (int status, const char* message),
      { Korvane.ended(status, UTF8ToString(message)); });
EM_ASYNC_JS(void, korvane_js_wait_restart, (), { await Korvane.waitRestart(); });

namespace {

std::string param(const char* name) {
    static char buf[65536];
    return korvane_js_param(name, buf, sizeof buf) ? std::string(buf) : std::string();
}

// A decimal number within [lo, hi], or fallback.
long long number(const std::string& s, long long lo, long long hi, long long fallback) {
    return host::decimal(s, 12, lo, hi).value_or(fallback);
}

}  // namespace

int main() {
    std::string keys = param("keys");
    bool scripted = !keys.empty() || !param("maxframes").empty();
    long long seed = number(param("seed"), 0, 65535, -1);
    long long max_frames = number(param("maxframes"), 0, 1LL << 40, -1);
    std::string problem;
    try {
        host::check_key_script(keys);
    } catch (const host::KeyScriptError& e) {
        problem = std::string("key script: ") + e.what();
        scripted = false;
    }
    pc::MachineKind machine = pc::MachineKind::pc;
    std::string machine_name = param("machine");
    if (!machine_name.empty() && !host::machine_named(machine_name, machine)) {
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
        // Every frame's trace line goes to the page, which reads the ship's losses from it; a
        // scripted run's are kept, for the browser test to compare with a native run's.
        bool keep = scripted && problem.empty();
        host::TracingHost traced(
            web, [keep](const std::string& line) { korvane_js_trace(line.c_str(), keep); });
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
