#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "league/standings.h"
#include "platform/console.h"
#include "tournament/statistics.h"

namespace vx {

// What a league report says about the run besides its results.
struct LeagueHeading {
    std::vector<std::string> names;  // the pool, by index
    std::uint64_t seed = 0;
    std::uint32_t max_ticks = 0;
    int field_size = 0;
    std::uint64_t melee_rounds = 0;
    std::uint64_t duel_rounds = 0;
};

// A robot's two primary scores with their intervals.
struct RobotScores {
    double melee_share = 0.0;  // of its melees won
    Interval melee_interval{0.0, 1.0};
    double duel_score = 0.0;  // the mean over opponents of its win rate against each
    Interval duel_interval{0.0, 1.0};
};

// The scores of every robot; intervals from the bootstrap streams of `seed`.
std::vector<RobotScores> robot_scores(const Standings& standings, std::uint64_t seed);

// The report of a league, after the opening banner: the leaderboard, the duel table, the
// significant cycles, each robot's problem opponents and the ratings with their misfit.
void write_league_report(Console& console, const LeagueHeading& heading,
                         const Standings& standings);

}  // namespace vx
