#pragma once

#include "driver/options.h"

namespace vx {

// Whether the command line asks for a league (--league), a comparison (--compare) or the
// merge of a league's shards (--merge, its first file a league's).
bool wants_league(const RunOptions& options);

// Runs the league or the comparison on standard output and standard error; returns the exit
// status.
int run_league_command(const RunOptions& options);

}  // namespace vx
