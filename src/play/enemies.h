// Enemies and their fire.
#pragma once

namespace game {

// Each frame after the scroll: a slot whose timer has run out gets a new enemy at the right
// edge when the place is free. Called by play_section.
void spawn_enemies();
// Each frame after the spawns: the fire test of slot A's shooting enemy, then enemy_shoot.
// Called by play_section.
void enemy_fire();
// The shot, up to 80 pixels ahead at a random row near the enemy's: traced, drawn with its
// sound, wiped; one that ends on the ship loses it. Called by enemy_fire.
void enemy_shoot();
// Cuts the shot (shot_x, shot_y) short at the first thing its line from the enemy meets,
// one step in front of it. Called by enemy_shoot.
void trace_enemy_shot();

}  // namespace game
