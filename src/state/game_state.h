// Every variable of the game, with its width and start value. One instance, g; a new run
// starts from a default-constructed GameState. Used by every part of the game.
#pragma once
#include <cstdint>

namespace game {

struct GameState {
    // Game progress
    int16_t phase = 0;
    int16_t section = 0;
    int16_t lives = 0;
    int32_t score = 0;
    int32_t shown_score = 0;
    int16_t bonus_given = 0;
    int16_t fire_threshold = 0;
    int16_t cave_gap = 0;
    int16_t cave_shift = 0;
    int16_t frame_delay = 0;
    uint8_t play_again = 0;

    // Keyboard
    int16_t key = 0;

    // Ship
    int16_t ship_x = 0;
    int16_t ship_y = 0;
    int16_t ship_old_x = 0;
    int16_t ship_old_y = 0;
    int16_t probe_y = 0;  // only the start-height scan's row; global as the original kept it

    // Cave
    int16_t profile_pos = 0;
    int16_t half_step = 0;
    int16_t floor_top = 0;
    int16_t ceiling_bottom = 0;
    int16_t fill_x = 0;  // only the cave fill's column; global as the original kept it

    // Enemies and their fire
    int16_t enemy_a_x = 0;
    int16_t enemy_a_y = 0;
    int16_t enemy_b_x = 0;
    int16_t enemy_b_y = 0;
    int16_t enemy_a_kind = 0;
    int16_t enemy_b_kind = 0;
    int16_t enemy_a_timer = 0;
    int16_t enemy_b_timer = 0;
    int16_t shot_x = 0;
    int16_t shot_y = 0;

    // Laser, fuel and depot
    int16_t laser_end_x = 0;
    int16_t fuel_rate = 0;
    int16_t fuel_used = 0;
    int16_t depot_x = 0;
    int16_t depot_y = 0;
    uint8_t* depot_under = nullptr;  // kDepotUnderSize bytes, allocated at start-up

    // Progress bar
    int16_t progress_left = 0;
    int16_t progress_step = 0;
    int16_t progress_x = 0;

    // Sound and scratch. The counters and the text buffer are only scratch; they stay here
    // because the original kept them global, shared between procedures, and the tests and the
    // soak's state digest read them.
    int16_t tone = 0;
    int16_t loop_count = 0;    // spare-ship slots, siren cycles
    int16_t column_x = 0;      // column drawn or scanned, the depot siren's cycles
    char number_text[6] = {};  // the last number turned into text

    // Graphics set-up
    int16_t graph_driver = 0;
    int16_t graph_mode = 0;

    // Initialised variables
    int16_t profile_length = 119;
    int16_t kind_points[3] = {50, 25, 100};
};

extern GameState g;

// The getimage record of the 25x25 region under a depot, saved and put back around it.
constexpr uint16_t kDepotUnderSize = 179;

// The game's arithmetic is 16-bit: a sum wraps to 16 bits before it is compared or stored.
constexpr int16_t w16(int v) {
    return static_cast<int16_t>(v);
}

// Back to the values of program start.
void reset_game_state();

}  // namespace game
