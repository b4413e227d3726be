#pragma once

#include <cstdint>

#include "series/match_record.h"

namespace vx {

struct Game;

// Gives `to` the robots, settings and tick limit of `from`, ready to play any match of the run.
void copy_battle(const Game& from, Game& to);

// Plays match `number` to its end or to the tick limit, drawing from the match's own random
// stream, so that it goes exactly as the match of that number of an ordinary run.
MatchRecord play_match(Game& game, std::uint64_t number);

}  // namespace vx
