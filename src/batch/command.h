#pragma once

#include "driver/options.h"

namespace vx {

// Whether the command line asks for a tournament (--batch) or a merge of its results (--merge)
// rather than a game to watch.
bool wants_tournament(const RunOptions& options);

// Runs the tournament or the merge on standard output and standard error; returns the exit
// status.
int run_tournament_command(const RunOptions& options);

}  // namespace vx
