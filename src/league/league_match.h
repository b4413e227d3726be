#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "driver/options.h"
#include "game/game.h"

namespace vx {

// Puts the robots of match --match K of the league that `options` describe into `game`, whose
// configuration is read, seat by seat, with the league's tick limit, and lets the run count K
// matches; a usage error (no such
// match, input that makes no league) when it cannot. Notes of the pool go to `notes`.
std::optional<std::string> choose_league_match(Game& game, const RunOptions& options,
                                               std::ostream& notes);

}  // namespace vx
