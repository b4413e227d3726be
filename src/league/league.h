#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "series/series.h"

namespace vx {

// The robots of a league or a comparison besides the configuration's, and the shape of its
// matches.
struct PoolOptions {
    std::vector<std::string> pool;  // robot files and folders
    std::optional<int> field;       // robots in a melee; min(6, pool) when not given
    // Rounds of both formats (the configuration's -R when not given), or of one; 0 leaves a
    // format out.
    std::optional<std::uint64_t> rounds;
    std::optional<std::uint64_t> melee_rounds;
    std::optional<std::uint64_t> duel_rounds;
};

// The most rounds of either format a league plays.
constexpr std::uint64_t most_league_rounds = 100000;

// What a league is asked to play.
struct LeagueOptions {
    SeriesOptions series;
    PoolOptions pool;
};

// How many robots a melee holds and how many rounds of each format a league plays.
struct LeagueShape {
    int field = 0;
    std::uint64_t melee_rounds = 0;
    std::uint64_t duel_rounds = 0;
};

// The shape that `options` ask of a pool of `pool_size` robots with `battle`'s configuration;
// throws PoolError for a pool of one, a field larger than the pool and no rounds to play.
LeagueShape league_shape(const PoolOptions& options, const Game& battle, int pool_size);

// `varkonix --league`: ranks the pool by a balanced design of melees and duels played on
// options.jobs threads, then writes the league's report. Returns the exit status.
// With --results FILE the header names the pool with each program's hash, and every match
// line its field, seats and finishing places; a shard (--shard) plays its share of the
// matches and writes them there for the merge. SIGINT, SIGTERM and SIGHUP stop it as they stop
// a batch, and --resume goes on with the results file as a batch does.
int run_league(const LeagueOptions& options, const SeriesOutput& output);

// The league whose results file `file` starts with `header`, for a merge of its shards: the
// report of the whole league as played in one run. Throws ResultsError for a plan that makes no
// league.
std::unique_ptr<SeriesKind> merged_league(const RunHeader& header, const std::string& file);

}  // namespace vx
