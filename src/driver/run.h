#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "lang/game.h"

namespace vx {

// The whole run from start-up to the closing banner. Returns the exit status; reports a
// configuration file that cannot be read, or standard output that cannot be written, on `errors`.
int run_program(Game& game, const std::vector<std::string>& args, std::ostream& errors);

}  // namespace vx
