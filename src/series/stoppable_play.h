#pragma once

#include <cstdint>
#include <ostream>

#include "series/runner.h"

namespace vx {

struct Game;

// Takes a record and what was prepared from it; false when no more are wanted.
using TakePrepared = std::function<bool(const MatchRecord&, const std::string&)>;

// Plays the matches of `plan` that are left (after its `done`) as play_until does, with the
// progress line on `progress` (none without one), until `take` wants no more or SIGINT, SIGTERM
// or SIGHUP stops them: the matches already finished in order are still delivered. `total` is
// the shard's count of matches. Returns the number of the signal that stopped the run before
// its end, 0 when it ended.
int play_until_signal(const Game& prototype, std::uint64_t seed, RunPlan plan, std::uint64_t total,
                      std::ostream* progress, const PrepareRecord& prepare,
                      const TakePrepared& take);

}  // namespace vx
