#pragma once

#include <cstdint>

namespace vx {

struct Game;

// The engine's part of a tick: the tick counted, every robot's turn in number order, then the
// survivors counted into alive_count and into each survivor's ticks survived.
// A turn advances the robot's missiles (a destroyed robot's too); a robot alive at its start
// then runs its program, moves, is drawn (graphics only) and undergoes the overheat check, in
// full even if it is destroyed part-way.
void play_turns(Game& game);

// The engine's start of match `number`: its own random stream, so that what is shown, the pace
// and the keys that ended earlier matches cannot change its course; every robot placed and
// reset; the tick count at 0.
void begin_match(Game& game, std::uint64_t number);

}  // namespace vx
