// Fuel gauge and depots: the frame loop's fuel steps, refuelling and depot collection.
#pragma once

namespace game {

void refuel();           // section set-up and depot collection
void fuel_gauge_step();  // frame step 12
void place_depot();      // frame step 15, the depot placement
void low_fuel_beep();    // frame step 16
void out_of_fuel();      // frame step 19
void collect_depot();    // called by check_ship_contact

}  // namespace game
