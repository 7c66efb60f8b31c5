// The ship's laser and what it hits.
#pragma once

namespace game {

void fire_laser();
void resolve_laser_hit();

}  // namespace game
