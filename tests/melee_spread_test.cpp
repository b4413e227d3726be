// How much less a robot's melee win share varies under a balanced design than if each melee
// were a fresh draw, on melees whose true chances are known.
#include "league/melee_spread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/random.h"
#include "league/design.h"

namespace vx {
namespace {

// The melees of a league's design, robot 0 winning with `with` when robot 1 is in the field
// and `without` otherwise; when it loses, the first other robot of the field wins.
std::map<MeleeOrder, std::uint64_t> melees(const LeagueDesign& design, double with, double without,
                                           SeededRandom& random, double* variance, double* share) {
    std::map<MeleeOrder, std::uint64_t> orders;
    double sum = 0.0;
    double chances = 0.0;
    double count = 0.0;
    for (std::uint64_t m = 1; m <= design.melee_matches(); ++m) {
        const Field f = design.field(m);
        const auto end = f.seats.begin() + f.count;
        const bool zero = std::find(f.seats.begin(), end, 0) != end;
        const double p = std::find(f.seats.begin(), end, 1) != end ? with : without;
        const bool won = zero && static_cast<double>(random.next64() >> 11) * 0x1p-53 < p;
        if (zero) {
            sum += p * (1 - p);
            chances += p;
            ++count;
        }
        std::vector<int> robots(f.seats.begin(), end);
        std::sort(robots.begin(), robots.end());
        if (!won && robots.front() == 0)
            std::rotate(robots.begin(), robots.begin() + 1, robots.end());
        MeleeOrder order;
        for (std::size_t k = 0; k < robots.size(); ++k)
            order.emplace_back(k == 0 ? 1 : 2, robots[k]);
        std::sort(order.begin(), order.end());
        ++orders[order];
    }
    *variance = sum / (count * count);
    *share = chances / count;
    return orders;
}

TEST(MeleeSpread, IsTheShareOfTheSpreadThatTheDesignLeaves) {
    struct Case {
        int pool;
        int field;
        std::uint64_t rounds;
        double with;
        double without;
    };
    // A robot that the one opponent all but stops, one that no opponent matters to, and a pool
    // whose every melee holds everybody.
    const Case cases[] = {{8, 6, 5, 0.05, 0.6},
                          {8, 6, 20, 0.05, 0.6},
                          {8, 6, 20, 0.3, 0.3},
                          {12, 4, 20, 0.1, 0.5},
                          {6, 6, 20, 0.05, 0.6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pool << " robots, fields of " << c.field << ", "
                                          << c.rounds << " rounds");
        constexpr int leagues = 200;
        SeededRandom random(17);
        double ratios = 0.0;
        double truth = 0.0;
        bool all_one = true;
        for (int k = 0; k < leagues; ++k) {
            const LeagueDesign design(c.pool, c.field, c.rounds, 0, static_cast<std::uint64_t>(k));
            double variance = 0.0;
            double share = 0.0;
            const auto orders = melees(design, c.with, c.without, random, &variance, &share);
            const double n = static_cast<double>(c.rounds) * c.field;
            truth += std::sqrt(variance / (share * (1 - share) / n)) / leagues;
            const double ratio = melee_spread_ratio(0, c.pool, orders);
            ratios += ratio / leagues;
            all_one = all_one && ratio == 1.0;
        }
        if (c.pool == c.field)
            EXPECT_TRUE(all_one);
        else
            EXPECT_NEAR(ratios, truth, 0.04);
    }
}

}  // namespace
}  // namespace vx
