#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vx {

struct Game;

// The robots --trace values name: each a number (1..robot_count), or a name as the
// configuration file writes it, matched ignoring case and the spaces around it. `robots` gets
// their numbers; returns the usage error (of `option`) of the first value that names no robot, or a
// name that several robots share, and none when every value names one robot.
std::optional<std::string> traced_robots(const Game& game, const std::vector<std::string>& values,
                                         std::vector<int>& robots,
                                         const std::string& option = "--trace");

}  // namespace vx
