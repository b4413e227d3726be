#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "lang/game.h"
#include "lang/program_check.h"

namespace vx {

// What is surely a mistake in the option lines of a configuration file, by line: an option line
// that matches no option, a value that reads as 0 only because of a trailing space or a stray
// character.
std::vector<Diagnostic> check_option_lines(const std::string& config_path);

// Compiles the configuration's robots without playing: no banner and no listings, the game's
// message for an error (and on `errors`, where it lies and what is really wrong), and on
// `errors` the warnings "FILE:LINE: warning: ...". Returns 0 when everything compiles, warnings
// or not, and 1 on an error. Throws FileError when the configuration cannot be read.
int check_configuration(Game& game, const std::string& config_path, std::ostream& errors);

}  // namespace vx
