#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "driver/match_loop.h"
#include "driver/play_options.h"

namespace vx {

struct Game;

// Opens the outputs that the program's entry owns (a recording), once the inputs are read and
// no output collides with one; returns the exit status of a failure after saying why on the
// stream, none when the run may go on.
using OutputStart = std::function<std::optional<int>(std::ostream&)>;

// Chooses the robots of the run in place of the configuration's (a league's match K), once the
// configuration is read: a usage error, or none. The run then plays its --match alone.
using RobotChoice = std::function<std::optional<std::string>(Game&)>;

// The whole run from start-up to the closing banner, on a game whose generator was seeded with
// `options.seed` (set by the caller). Returns the exit status; reports a configuration file that
// cannot be read, standard output that cannot be written, and the seed of a run that played a
// match, on `errors`. `earlier` measures the matches before the one that --match plays alone.
int run_program(Game& game, const PlayOptions& options, std::ostream& errors,
                const EarlierTicks& earlier, const OutputStart& start_outputs = {},
                const RobotChoice& choose_robots = {});

}  // namespace vx
