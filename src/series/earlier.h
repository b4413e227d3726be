#pragma once

#include <cstdint>

namespace vx {

struct Game;

// How many ticks matches 1..before-1 of `game`'s run last together, each played unseen to its
// end, to the game's tick limit or to `tick_cap` ticks: on every core, as a batch plays them, so
// that a match far into a run can be played alone without waiting for all before it.
std::uint64_t earlier_match_ticks(const Game& game, std::uint64_t before, std::uint32_t tick_cap);

}  // namespace vx
