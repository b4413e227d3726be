#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tournament/batch.h"
#include "tournament/match_record.h"

namespace vx {

// What a league is asked to play.
struct LeagueOptions {
    std::string config_file;
    std::uint64_t seed = 0;
    std::vector<std::string> pool;  // robot files and folders besides the configuration's robots
    std::optional<int> field;       // robots in a melee; min(6, pool) when not given
    // Rounds of both formats (the configuration's -R when not given), or of one; 0 leaves a
    // format out.
    std::optional<std::uint64_t> rounds;
    std::optional<std::uint64_t> melee_rounds;
    std::optional<std::uint64_t> duel_rounds;
    unsigned jobs = 1;
    std::uint32_t max_ticks = batch_max_ticks;
    Shard shard;
    std::optional<std::string> results;
};

// `varkonix --league`: ranks the pool by a balanced design of melees and duels played on
// options.jobs threads, then writes the league's report. Returns the exit status.
int run_league(const LeagueOptions& options, const BatchOutput& output);

}  // namespace vx
