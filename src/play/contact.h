// Ship contact with enemies, depots and rock, and the loss of a ship.
#pragma once

namespace game {

// Each frame after the laser: an enemy at the ship loses it (and gives 10 points), red ahead or
// below collects a depot, rock around it loses it. Called by play_section.
void check_ship_contact();
// Wreck, siren and blast; a spare ship goes, both enemy slots empty, and the section starts
// again (its progress rolled back). Called by check_ship_contact and by enemy_shoot.
void lose_ship();

}  // namespace game
