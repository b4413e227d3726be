#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hill/hill_league.h"
#include "hill/hill_store.h"
#include "hill/hill_workers.h"

namespace vx {

// What the pages say of the hill besides its league.
struct HillStatus {
    std::uint64_t missing = 0;
    double matches_per_second = 0;  // of the background play lately; 0: not known
};

// A robot's page: its versions, its duels against each opponent, what it lost lately.
struct RobotView {
    std::string name;
    std::string author;
    std::vector<HillRobot> versions;  // oldest first
    struct Duel {
        std::string opponent;
        std::string rate_text;      // "81"
        std::string interval_text;  // "76-86"
        double rate = 0;
    };
    std::vector<Duel> duels;            // by opponent, in the league's order
    std::vector<Duel> problems;         // the lowest rates, worst first
    std::vector<std::uint64_t> losses;  // match numbers, latest first
};

// Every page is one self-contained document; whatever users wrote is escaped.
std::string standings_page(const HillStandings& standings, const HillStatus& status);
// The robots without standings: too few for a league, or their standings still being made
// (`being_made`).
std::string empty_hill_page(const std::vector<HillRobot>& robots, const HillStatus& status,
                            bool being_made = false);
std::string robot_page(const RobotView& robot);
std::string submit_page();
std::string settings_page(const HillSettings& settings);
// The machines lent to the hill: what each played, how much of it was checked, which are refused.
std::string workers_page(const std::vector<HillWorker>& workers);
// "About 3 minutes" for the matches still to play at the rate given; "" when not known.
std::string time_left_text(const HillStatus& status);

}  // namespace vx
