#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "league/standings.h"

namespace vx {

// How much narrower a robot's melee win share varies from league to league than if each of its
// melees were a fresh draw: a balanced design seats it with every opponent about as often in
// every league, so what its share owes to who was in the field hardly varies, and only the
// luck of each melee is left. Returns the ratio of the two standard errors (at most 1): the
// spread left around a linear fit of its wins on which opponents were in the field (each melee's
// squared residual over one less its leverage, which is unbiased however the wins' variance
// differs from melee to melee), over the spread of its wins around their mean. 1 where every
// melee held the same opponents, where the robot always or never won, and where the fit would
// have fewer than `spare_melees` melees left over its number of opponents (too few for its
// spread to be known).
double melee_spread_ratio(int robot, int pool_size,
                          const std::map<MeleeOrder, std::uint64_t>& orders);

// Melees a fit must have beyond its number of terms before the ratio is used.
constexpr std::uint64_t spare_melees = 20;

}  // namespace vx
