// Ship contact with enemies, depots and rock, and the loss of a ship.
#pragma once

namespace game {

void check_ship_contact();
void lose_ship();

}  // namespace game
