#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "driver/options.h"

namespace vx {

// --watch: plays the run of `args` (the program's arguments) again, with the same seed, whenever
// the configuration or a robot file (a .VX file in the current folder or the configuration's)
// is saved: each run is the program itself, started anew without --watch, in the window, the
// terminal or as a batch. A run still going when a file is saved is ended first. A batch's new
// report is shown beside the one before. Ends on Ctrl-C (or SIGTERM, SIGHUP), ending the run
// too, with status 128 + the signal's number.
int run_watch_command(const std::vector<std::string>& args, const RunOptions& options,
                      std::ostream& out, std::ostream& errors);

// The lines of `before` and `now` side by side, "before | now", under a heading of each.
std::string side_by_side(const std::string& before, const std::string& now);

}  // namespace vx
