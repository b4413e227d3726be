#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace vx {

// A robot's entry in the wins table: its name as the configuration gave it, and its wins.
struct RobotWins {
    std::string_view name;
    std::uint64_t wins;
};

// "The winner is NAME #r (what).", the name upper-cased.
std::string winner_line(std::string_view name, int r, std::string_view what);

// The closing report of several matches, robot 1 first: every robot's wins in its colour, then
// the overall winner (the most wins; among equal wins the lowest number leads), or "Nobody wins!"
// when no match was won.
void write_wins_table(Console& console, std::span<const RobotWins> robots);

}  // namespace vx
