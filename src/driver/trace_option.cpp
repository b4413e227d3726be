#include "driver/trace_option.h"

#include <algorithm>

#include "game/game.h"
#include "support/text.h"

namespace vx {

namespace {

// Robot numbers have at most two digits; a longer number is read as a name.
int robot_number(const Game& game, const std::string& value) {
    const bool digits = !value.empty() && std::all_of(value.begin(), value.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || value.size() > 2) return 0;
    const int r = std::stoi(value);
    return r >= 1 && r <= game.robot_count ? r : 0;
}

std::vector<int> robots_named(const Game& game, const std::string& value) {
    const std::string wanted = upper_case(trim(value));
    std::vector<int> found;
    for (int r = 1; r <= game.robot_count; ++r) {
        if (upper_case(trim(game.robot(r).name)) == wanted) found.push_back(r);
    }
    return found;
}

std::string numbers_text(const std::vector<int>& robots) {
    std::string text;
    for (std::size_t i = 0; i < robots.size(); ++i) {
        if (i > 0) text += i + 1 == robots.size() ? " and " : ", ";
        text += "#" + std::to_string(robots[i]);
    }
    return text;
}

}  // namespace

std::optional<std::string> traced_robots(const Game& game, const std::vector<std::string>& values,
                                         std::vector<int>& robots, const std::string& option) {
    for (const std::string& value : values) {
        if (const int r = robot_number(game, value)) {
            robots.push_back(r);
            continue;
        }
        const std::vector<int> named = robots_named(game, value);
        if (named.empty()) {
            return option + " " + value + ": no robot in " + game.config_file_name +
                   " has that number or name";
        }
        if (named.size() > 1) {
            return option + " " + value + ": robots " + numbers_text(named) +
                   " have that name; give the number of the one " +
                   (option == "--trace" ? "to trace" : "meant");
        }
        robots.push_back(named.front());
    }
    return std::nullopt;
}

}  // namespace vx
