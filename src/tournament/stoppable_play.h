#pragma once

#include <cstdint>
#include <ostream>

#include "lang/game.h"
#include "tournament/runner.h"

namespace vx {

// Plays the matches of `plan` that are left (after its `done`) as play_in_parallel does, with
// the progress line on `progress` (none without one), until SIGINT, SIGTERM or SIGHUP stops
// them: the matches already finished in order are still delivered. `total` is the shard's
// count of matches. Returns the number of the signal that stopped the run before its last
// match, 0 when every match was played.
int play_until_signal(const Game& prototype, std::uint64_t seed, RunPlan plan, std::uint64_t total,
                      std::ostream* progress, const PrepareRecord& prepare,
                      const DeliverPrepared& deliver);

}  // namespace vx
