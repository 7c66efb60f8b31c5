// The ship's laser and what it hits.
#pragma once

namespace game {

// Traces the beam from the ship's nose, 8 pixels a step, to whatever it meets, and draws it.
// Called by the frame loop on the space bar.
void fire_laser();
// An enemy on the beam's row ahead of the nose, or the depot, is destroyed with its sound and
// points; then the beam is wiped. Called by the frame loop after fire_laser.
void resolve_laser_hit();

}  // namespace game
