/*
 * Checks how finished matches become statistics: the confidence interval of a win rate, the tally
 * that sums match records, and the report printed from it. Most tests build small made-up records,
 * add them to a Tally and let write_report print into a fake console, whose text is then searched.
 * The records carry fixed shots and damage, so that totals and averages can be worked out by hand.
 */
#include "batch/statistics.h"

#include <gtest/gtest.h>

#include <vector>

#include "fakes/fakes.h"

namespace vx {
namespace {

// With no matches at all the interval is the whole range 0 to 1, not a division by zero. The
// tolerance of 5e-5 is half a unit in the fourth decimal, the precision of the table.
TEST(Statistics, WilsonScoreInterval) {
    struct Case {
        std::uint64_t wins, matches;
        double low, high;
    };
    // Values of the 95% Wilson score interval as tabulated for these counts.
    const Case cases[] = {{0, 10, 0.0, 0.2775}, {5, 10, 0.2366, 0.7634},     {10, 10, 0.7225, 1.0},
                          {1, 1, 0.2065, 1.0},  {412, 1000, 0.3819, 0.4428}, {0, 0, 0.0, 1.0}};
    for (const Case& c : cases) {
        const Interval i = wilson_interval(c.wins, c.matches);
        EXPECT_NEAR(i.low, c.low, 5e-5) << c.wins << "/" << c.matches;
        EXPECT_NEAR(i.high, c.high, 5e-5) << c.wins << "/" << c.matches;
    }
}

// Robot 1 deals 30 missile damage and robot 2 takes it, plus 3 from a wall, so 33 in all. Robot 2
// survives half the ticks, rounded down. A winner of 0 means that nobody won.
MatchRecord match(std::uint64_t number, int winner, std::uint32_t ticks, bool limit = false) {
    MatchRecord r;
    r.number = number;
    r.winner = winner;
    r.ticks = ticks;
    r.tick_limit = limit;
    r.robot_count = 2;
    r.robots[1].stats.missiles_fired = 10;
    r.robots[1].stats.missiles_hit = 4;
    r.robots[1].stats.dealt(DamageCause::missile) = 30;
    r.robots[2].stats.taken(DamageCause::missile) = 30;
    r.robots[2].stats.taken(DamageCause::wall) = 3;
    r.robots[1].stats.ticks_survived = ticks;
    r.robots[2].stats.ticks_survived = ticks / 2;
    return r;
}

// The robots' order gives their numbers: Bob is 1 and Al is 2, matching the seats that match()
// fills.
RunHeader two_robots() {
    RunHeader h;
    h.version = "2.00";
    h.seed = 9;
    h.matches = 4;
    h.max_ticks = 500;
    h.robots = {{"Bob", "1"}, {"Al", "2"}};
    return h;
}

// Sums to expect: ticks 100 + 500 + 40 + 60 = 700, hits 4 x 4 = 16, wall damage 4 x 3 = 12.
// Matches 2 and 4 have no winner, but only match 2 ran to the tick limit.
TEST(Statistics, TheTallyIsTheSameInAnyOrder) {
    const MatchRecord records[] = {match(1, 1, 100), match(2, 0, 500, true), match(3, 2, 40),
                                   match(4, 0, 60)};
    Tally forward;
    Tally backward;
    for (int i = 0; i < 4; ++i) {
        forward.add(records[i]);
        backward.add(records[3 - i]);
    }
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(forward.matches, 4u);
    EXPECT_EQ(forward.nobody_won, 2u);
    EXPECT_EQ(forward.tick_limit, 1u);
    EXPECT_EQ(forward.ticks, 700u);
    EXPECT_EQ(forward.robots[1].wins, 1u);
    EXPECT_EQ(forward.robots[2].wins, 1u);
    EXPECT_EQ(forward.robots[1].missiles_hit, 16u);
    EXPECT_EQ(forward.robots[2].damage_taken[cause_index(DamageCause::wall)], 12u);
}

// The header says 4 matches while the tally holds one, so the printed count must come from the
// tally.
TEST(Statistics, OneMatchIsAMatch) {
    Tally tally;
    tally.add(match(1, 1, 100));
    fake::World w;
    write_report(w.console, two_robots(), tally);
    EXPECT_NE(w.console.text().find("Statistics of 1 match, seed 9"), std::string::npos)
        << w.console.text();
}

// Robot 1 averages 700 / 4 = 175.0 ticks and robot 2 (50 + 250 + 20 + 30) / 4 = 87.5. Of 40
// missiles 16 hit, which is 40.0%; where nothing was fired a dash replaces the rate.
TEST(Statistics, ReportInTheGamesFormThenTheTables) {
    Tally tally;
    for (const MatchRecord& r :
         {match(1, 1, 100), match(2, 0, 500, true), match(3, 1, 40), match(4, 2, 60)}) {
        tally.add(r);
    }
    fake::World w;
    write_report(w.console, two_robots(), tally);
    const std::string text = w.console.text();
    const char* expected_lines[] = {
        "\n\n\n1-Bob made 2 wins.\n2-Al made 1 wins.\n\n\n\nThe winner is BOB #1 (2 wins).\n",
        "Statistics of 4 matches, seed 9, at most 500 ticks a match:\n",
        "\nrobot  wins  win rate  95% interval  kills  mean ticks survived\n"
        "1-Bob     2     50.0%    15.0-85.0%      0                175.0\n"
        "2-Al      1     25.0%     4.6-69.9%      0                 87.5\n",
        "damage dealt per match  missile  laser  collision  explosion  total\n"
        "1-Bob                      30.0    0.0        0.0        0.0   30.0\n",
        "2-Al                       30.0    0.0        0.0        0.0   3.0   0.0       0.0   "
        "33.0\n",
        "1-Bob        40   16     40.0%      0    0         -\n",
        "Matches nobody won: 1, 1 of them at the tick limit.\nMean match length: 175.0 ticks.\n",
        "\n\n\nVarkonix v2.00\n\n"};
    // Each piece is searched for on its own, so spacing inside a piece is fixed but the order of
    // the pieces is not checked.
    for (const char* line : expected_lines)
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(w.console.text_in(2).find("1-Bob made 2 wins.\n"), 0u);  // robot 1 in colour 2
}

// In the first case both robots have one win and robot 2 won first, yet robot 1 is named: the
// number decides, not the order of the matches.
TEST(Statistics, AmongEqualWinsTheLowestNumberIsTheOverallWinner) {
    struct Case {
        std::vector<int> winners;
        const char* line;
    };
    const Case cases[] = {{{2, 1}, "\n\n\n\nThe winner is BOB #1 (1 wins).\n"},
                          {{1, 2, 2}, "\n\n\n\nThe winner is AL #2 (2 wins).\n"}};
    for (const Case& c : cases) {
        Tally tally;
        for (std::size_t i = 0; i < c.winners.size(); ++i)
            tally.add(match(i + 1, c.winners[i], 10));
        fake::World w;
        write_report(w.console, two_robots(), tally);
        EXPECT_NE(w.console.text().find(c.line), std::string::npos) << c.line << w.console.text();
    }
}

// The lines for each robot are still printed, with 0 wins. Colour 14 must hold the closing words
// and nothing else, as its whole text is compared.
TEST(Statistics, NobodyWinsWhenNoMatchWasWon) {
    Tally tally;
    tally.add(match(1, 0, 10));
    fake::World w;
    write_report(w.console, two_robots(), tally);
    EXPECT_NE(w.console.text().find("2-Al made 0 wins.\n\nNobody wins!\n"), std::string::npos);
    EXPECT_EQ(w.console.text_in(14), "\nNobody wins!\n\n\n");
}

}  // namespace
}  // namespace vx
