#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "league/league.h"

namespace vx {

struct Game;

// Puts the robots of match K of `league` into `game`, whose configuration is read, seat by seat,
// with the league's tick limit; a usage error (no such match,
// input that makes no league) when it cannot. Notes of the pool go to `notes`.
std::optional<std::string> choose_league_match(Game& game, const LeagueOptions& league,
                                               std::uint64_t k, std::ostream& notes);

}  // namespace vx
