// Enemies and their fire.
#pragma once

namespace game {

void spawn_enemies();  // frame step 10
void enemy_fire();     // frame step 11: the fire test, then enemy_shoot
void enemy_shoot();
void trace_enemy_shot();

}  // namespace game
