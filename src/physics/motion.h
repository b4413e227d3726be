#pragma once

namespace vx {

struct Game;

// Robot i's body for one tick: turning, turret, acceleration, heat and its damage, the speed
// limits of heat, the step, collisions with other robots, and the walls. Runs to the end even
// when the robot is destroyed on the way.
void motion_step(Game& game, int i);

// The meltdown roll of a robot above 500 heat: 1 chance in 30 of 100 points of damage.
void overheat_check(Game& game, int i);

}  // namespace vx
