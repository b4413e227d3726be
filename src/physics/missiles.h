#pragma once

namespace vx {

struct Game;

// One flight step of missile slot j of robot i (a slot in flight). The flight ends at a wall
// (bursting on it), past the missile's range, or within 13 units of a live robot other than
// its owner; the slot is then freed and the burst goes off before this returns.
void advance_missile(Game& game, int i, int j);

}  // namespace vx
