// Fuel gauge and depots: the frame loop's fuel steps, refuelling and depot collection.
#pragma once

namespace game {

// A full gauge. Called by the section set-up and by collect_depot.
void refuel();
// Every fuel_rate frames the gauge loses a row. Called by play_section after the enemies.
void fuel_gauge_step();
// Twice a tankful, a depot on the cave floor at the right, with the screen under it saved.
// Called by play_section after the new cave column.
void place_depot();
// The click of a nearly empty tank. Called by play_section after place_depot.
void low_fuel_beep();
// An empty tank: the keys no longer steer and the ship sinks. Called by play_section after the
// contact test.
void out_of_fuel();
// The depot goes (its saved background back) and the tank is filled. Called by
// check_ship_contact.
void collect_depot();

}  // namespace game
