#pragma once

#include "driver/options.h"

namespace vx {

// Whether the command line asks for a league (--league) or a comparison (--compare).
bool wants_league(const RunOptions& options);

// Runs the league or the comparison on standard output and standard error; returns the exit
// status.
int run_league_command(const RunOptions& options);

}  // namespace vx
