// The league's intervals: reproducible, and right as often as they claim on results whose true
// rates are known.
#include "league/bootstrap.h"

#include <gtest/gtest.h>

#include "game/random.h"

namespace vx {
namespace {

// Results of `played` matches with the given chances of a win and of a draw.
Score simulate(SeededRandom& random, std::uint64_t played, double win, double draw) {
    Score s{played, 0, 0};
    for (std::uint64_t k = 0; k < played; ++k) {
        const double u = static_cast<double>(random.next64() >> 11) * 0x1p-53;
        if (u < win) {
            ++s.wins;
        } else if (u < win + draw) {
            ++s.draws;
        }
    }
    return s;
}

TEST(BootstrapInterval, CoversTheTrueMeanRateAboutNineteenTimesInTwenty) {
    // A robot's duel score: the mean of its rates against four opponents, one of them a robot
    // it nearly always beats; and a melee win share of a rarely winning robot.
    struct Case {
        std::vector<std::pair<double, double>> chances;  // win, draw
        std::uint64_t played;
    };
    const Case cases[] = {{{{0.5, 0.0}, {0.3, 0.1}, {0.97, 0.0}, {0.6, 0.2}}, 30},
                          {{{0.08, 0.0}}, 150}};
    SeededRandom random(2024);
    for (const Case& c : cases) {
        double truth = 0;
        for (const auto& [win, draw] : c.chances)
            truth += win + draw / 2;
        truth /= static_cast<double>(c.chances.size());
        constexpr int trials = 300;
        int covered = 0;
        for (int t = 0; t < trials; ++t) {
            std::vector<Score> groups;
            for (const auto& [win, draw] : c.chances)
                groups.push_back(simulate(random, c.played, win, draw));
            const Interval i = bootstrap_interval(groups, 77, static_cast<std::uint64_t>(t));
            if (i.low <= truth && truth <= i.high) ++covered;
        }
        // 95% of 300 is 285; two standard errors either side.
        EXPECT_GE(covered, 277) << truth;
        EXPECT_LE(covered, 293) << truth;
    }
}

TEST(BootstrapInterval, TheSeedAndStreamAloneDecideIt) {
    const std::vector<Score> groups{{20, 11, 2}, {20, 3, 0}};
    const Interval a = bootstrap_interval(groups, 5, 1);
    const Interval again = bootstrap_interval(groups, 5, 1);
    EXPECT_EQ(a.low, again.low);
    EXPECT_EQ(a.high, again.high);
    EXPECT_LT(a.low, (11 + 1 + 3) / 40.0);
    EXPECT_GT(a.high, (11 + 1 + 3) / 40.0);
}

TEST(BootstrapInterval, ARobotThatNeverWonStillGetsAWidth) {
    const Interval i = bootstrap_interval({{200, 0, 0}}, 5, 1);
    EXPECT_EQ(i.low, 0.0);
    EXPECT_GT(i.high, 0.0);
    EXPECT_LT(i.high, 0.03);
}

}  // namespace
}  // namespace vx
