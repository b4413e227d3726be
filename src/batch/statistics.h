#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/limits.h"
#include "platform/console.h"
#include "series/match_record.h"

namespace vx {

// One robot's figures summed over the matches of a run.
struct RobotTotals {
    std::uint64_t wins = 0;
    std::uint64_t kills = 0;
    std::uint64_t ticks_survived = 0;
    std::array<std::uint64_t, damage_cause_count> damage_dealt{};
    std::array<std::uint64_t, damage_cause_count> damage_taken{};
    std::uint64_t missiles_fired = 0;
    std::uint64_t missiles_hit = 0;
    std::uint64_t laser_shots = 0;
    std::uint64_t laser_hits = 0;

    bool operator==(const RobotTotals&) const = default;
};

// The sums over matches that the tables are made of; the same whatever order the matches
// are added in.
struct Tally {
    std::uint64_t matches = 0;
    std::uint64_t nobody_won = 0;
    std::uint64_t tick_limit = 0;  // of those, ended by the tick limit
    std::uint64_t ticks = 0;
    std::array<RobotTotals, max_robots + 1> robots{};  // 1..6
    // How many matches lasted each number of ticks: what a histogram of lengths is drawn from,
    // the same for a run played in one piece or in shards.
    std::map<std::uint32_t, std::uint64_t> lengths;

    void add(const MatchRecord& record);
    bool operator==(const Tally&) const = default;
};

// The 95% Wilson score interval of `wins` in `matches`, as fractions; 0..1 when there are no
// matches.
struct Interval {
    double low;
    double high;
};
Interval wilson_interval(std::uint64_t wins, std::uint64_t matches);
// The same for a score that counts some results by halves.
Interval wilson_interval(double score, double matches);

// A robot's figures as the report gives them, per match where they are means. The printed
// report and its page are both made from these.
struct RobotFigures {
    std::string label;  // "1-Sniper"
    int color = 0;
    std::uint64_t wins = 0;
    std::uint64_t kills = 0;
    double win_percent = 0;  // of the matches
    Interval win_interval{0.0, 1.0};
    double ticks_survived = 0;
    std::array<double, damage_cause_count> dealt{};
    std::array<double, damage_cause_count> taken{};
    double dealt_total = 0;
    double taken_total = 0;
};

struct RunFigures {
    std::string title;
    std::uint64_t matches = 0;
    std::vector<RobotFigures> robots;  // in robot order
    double mean_length = 0;            // ticks
};

RunFigures run_figures(const RunHeader& header, const Tally& tally);

// A figure as the report prints it: "-" when no match was played to divide by.
std::string mean_text(const RunFigures& figures, double mean);
std::string percent_text(const RunFigures& figures, double percent);
std::string interval_text(const RunFigures& figures, const Interval& interval);

// The report of a run, written after the opening banner: the wins table and the overall winner
// in the game's usual form, the statistics tables, and the closing banner.
void write_report(Console& console, const RunHeader& header, const Tally& tally);

}  // namespace vx
