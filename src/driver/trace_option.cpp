#include "driver/trace_option.h"

#include <algorithm>

#include "support/text.h"

namespace vx {

int robot_named(const Game& game, const std::string& value) {
    const bool digits = !value.empty() && std::all_of(value.begin(), value.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
    if (digits && value.size() <= 2) {
        const int r = std::stoi(value);
        if (r >= 1 && r <= game.robot_count) return r;
    }
    const std::string wanted = upper_case(trim(value));
    for (int r = 1; r <= game.robot_count; ++r) {
        if (upper_case(trim(game.robot(r).name)) == wanted) return r;
    }
    return 0;
}

std::optional<std::string> follow_robots(const Game& game, const std::vector<std::string>& values,
                                         StatementTrace& trace) {
    for (const std::string& value : values) {
        const int r = robot_named(game, value);
        if (r == 0) return value;
        trace.follow(r);
    }
    return std::nullopt;
}

std::string no_such_robot(const Game& game, const std::string& value) {
    return "--trace " + value + ": no robot in " + game.config_file_name +
           " has that number or name";
}

}  // namespace vx
