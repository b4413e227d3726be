#pragma once

#include "driver/options.h"
#include "league/league.h"

namespace vx {

// Whether the command line asks for a league (--league; with --match K, its match K is
// played as an ordinary run's), a comparison (--compare) or the merge of a league's or a
// comparison's shards (--merge, its first file one of theirs).
bool wants_league(const RunOptions& options);

// The league that the command line asks for.
LeagueOptions league_options(const RunOptions& options);

// Runs the league or the comparison on standard output and standard error; returns the exit
// status.
int run_league_command(const RunOptions& options);

}  // namespace vx
