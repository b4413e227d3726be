#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "batch/batch.h"
#include "series/match_record.h"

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
    std::optional<std::string> report_html;  // the report as a page too
    // Go on with the interrupted league whose first matches the results file holds.
    bool resume = false;
    // The command line's arguments, for the command that goes on after an interruption.
    std::vector<std::string> arguments;
};

// How many robots a melee holds and how many rounds of each format a league plays.
struct LeagueShape {
    int field = 0;
    std::uint64_t melee_rounds = 0;
    std::uint64_t duel_rounds = 0;
};

// The shape that `options` ask of a pool of `pool_size` robots with `battle`'s configuration;
// throws PoolError for a pool of one, a field larger than the pool and no rounds to play.
LeagueShape league_shape(const LeagueOptions& options, const Game& battle, int pool_size);

// `varkonix --league`: ranks the pool by a balanced design of melees and duels played on
// options.jobs threads, then writes the league's report. Returns the exit status.
// With --results FILE the header names the pool with each program's hash, and every match
// line its field, seats and finishing places; a shard (--shard) plays its share of the
// matches and writes them there for the merge. SIGINT, SIGTERM and SIGHUP stop it as they stop
// a batch, and --resume goes on with the results file as a batch does.
int run_league(const LeagueOptions& options, const BatchOutput& output);

// `varkonix --merge FILE...` of a league's or a comparison's shards: the report of the whole
// league, or the comparison's verdict, the same as played in one run, and with `report_html`
// the league's page. The file "-" is `standard_input` (never the first: that one is read twice).
// Returns the exit status: 0, or 1 after saying why on output.errors (64 for a page that would
// overwrite a results file).
int run_league_merge(const std::vector<std::string>& files, std::istream& standard_input,
                     const BatchOutput& output,
                     const std::optional<std::string>& report_html = std::nullopt);

}  // namespace vx
