#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/game.h"
#include "batch/batch.h"

namespace vx {

// The frame of a league and a comparison: the banner, the configuration's settings and robots
// (a league may take all its robots from elsewhere) loaded with nothing shown, then `play` on
// them; a PoolError is a usage error, and fatal errors, unreadable files and failed writes are
// reported as in a batch. Returns the exit status.
int run_on_battle(const std::string& config_file, std::uint64_t seed, std::uint32_t max_ticks,
                  const BatchOutput& output, const std::function<int(const Game&)>& play);

}  // namespace vx
