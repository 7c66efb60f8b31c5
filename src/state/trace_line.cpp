/*
 * Builds one line of JSON from g and the clock by appending to a string. Each helper leaves a
 * comma at the end, and the last step overwrites the final one with the closing brace, so a new
 * piece must end in a comma too.
 */
#include "state/trace_line.h"

#include "platform/timing.h"
#include "state/game_state.h"

namespace game {
namespace {

// The name is written without escaping, so it must not contain quotes or backslashes.
void field(std::string& out, const char* name, int64_t value) {
    out += '"';
    out += name;
    out += "\":";
    out += std::to_string(value);
    out += ',';
}

// The end-to-end test reads these four numbers by position, so their order matters.
void slot(std::string& out, const char* name, int16_t x, int16_t y, int16_t kind, int16_t timer) {
    out += '"';
    out += name;
    out += "\":[" + std::to_string(x) + ',' + std::to_string(y) + ',' + std::to_string(kind) + ',' +
           std::to_string(timer) + "],";
}

}  // namespace

std::string trace_line(int64_t frame) {
    const GameState& s = g;
    std::string out = "{";
    field(out, "frame", frame);
    field(out, "phase", s.phase);
    field(out, "section", s.section);
    field(out, "profile_pos", s.profile_pos);
    field(out, "half_step", s.half_step);
    field(out, "ship_x", s.ship_x);
    field(out, "ship_y", s.ship_y);
    field(out, "key", s.key);
    field(out, "lives", s.lives);
    field(out, "score", s.score);
    field(out, "shown_score", s.shown_score);
    field(out, "fuel_used", s.fuel_used);
    field(out, "depot_x", s.depot_x);
    field(out, "depot_y", s.depot_y);
    slot(out, "enemy_a", s.enemy_a_x, s.enemy_a_y, s.enemy_a_kind, s.enemy_a_timer);
    slot(out, "enemy_b", s.enemy_b_x, s.enemy_b_y, s.enemy_b_kind, s.enemy_b_timer);
    field(out, "floor_top", s.floor_top);
    field(out, "ceiling_bottom", s.ceiling_bottom);
    field(out, "progress_x", s.progress_x);
    field(out, "tone", s.tone);
    // With the clock in the line, two traces match only if their timing does too.
    field(out, "clock_us", pc::clock_us());
    out.back() = '}';
    return out;
}

}  // namespace game
