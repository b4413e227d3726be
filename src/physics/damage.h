#pragma once

#include "game/robot_stats.h"

namespace vx {

struct Game;

// The only way a robot loses armor. A robot brought to 0 explodes: its bars are cleared, its
// rings drawn, and robots within 45 units take chain damage at once, by recursion. Calls on a
// destroyed robot change nothing. Returns the armor the robot lost.
int damage_robot(Game& game, int k, int amount, DamageSource source);

// A missile's flight ended at (x, y): rings, then splash damage to every robot within 24 units,
// its owner at half strength.
void missile_burst(Game& game, int owner, double x, double y);

// A laser blast at (x, y): rings, then splash damage to every robot within 24 units but the
// firer, stronger against robots in overburn.
void blast_at(Game& game, double x, double y, int firer);

}  // namespace vx
