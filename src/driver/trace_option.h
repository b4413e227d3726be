#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exec/trace.h"
#include "lang/game.h"

namespace vx {

// Robot r for a --trace value: its number (1..robot_count), or its name as the configuration
// file writes it, matched ignoring case and the spaces around it. 0 when no robot answers.
int robot_named(const Game& game, const std::string& value);

// Has the trace follow every robot the values name; returns the first value that names none.
std::optional<std::string> follow_robots(const Game& game, const std::vector<std::string>& values,
                                         StatementTrace& trace);

// The usage error of a --trace value that names no robot.
std::string no_such_robot(const Game& game, const std::string& value);

}  // namespace vx
