// What a league counts from each match: places, duel scores, who finished before whom.
#include "league/standings.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

MatchRecord match_with(std::vector<std::uint32_t> ticks_survived, int winner) {
    MatchRecord r;
    r.robot_count = static_cast<int>(ticks_survived.size());
    r.winner = winner;
    for (std::size_t s = 0; s < ticks_survived.size(); ++s)
        r.robots[s + 1].stats.ticks_survived = ticks_survived[s];
    return r;
}

TEST(FinishingPlaces, RobotsDestroyedInTheSameTickSharePlace) {
    struct Case {
        std::vector<std::uint32_t> ticks;
        std::vector<int> places;
    };
    const Case cases[] = {
        {{500, 120, 300}, {1, 3, 2}},
        {{90, 90, 400, 90}, {2, 2, 1, 2}},
        {{1000, 1000, 20}, {1, 1, 3}},  // the tick limit: both survivors first
        {{7, 7}, {1, 1}},
    };
    for (const Case& c : cases) {
        const auto places = finishing_places(match_with(c.ticks, 0));
        for (std::size_t s = 0; s < c.places.size(); ++s)
            EXPECT_EQ(places[s + 1], c.places[s]) << "seat " << s + 1;
    }
}

TEST(Standings, CountEachRobotWhereverItSits) {
    Standings st(4);
    Field melee{3, {2, 0, 3}, true};
    st.add(melee, match_with({300, 100, 300}, 0));  // 2 and 3 survive: nobody won
    st.add(melee, match_with({300, 100, 200}, 1));  // robot 2 wins
    Field duel{2, {1, 3}, false};
    st.add(duel, match_with({50, 80}, 2));  // robot 3 wins
    st.add(duel, match_with({60, 60}, 0));  // a draw
    EXPECT_EQ(st.totals(2).melees, 2u);
    EXPECT_EQ(st.totals(2).melee_wins, 1u);
    EXPECT_EQ(st.totals(2).place_sum, 2u);
    EXPECT_EQ(st.totals(3).place_sum, 3u);
    EXPECT_EQ(st.totals(0).place_sum, 6u);
    EXPECT_EQ(st.order(2, 3), (Score{2, 1, 1}));
    EXPECT_EQ(st.order(3, 2), (Score{2, 0, 1}));
    EXPECT_EQ(st.wins_with(2, 0), 1u);
    EXPECT_EQ(st.duel(3, 1), (Score{2, 1, 1}));
    EXPECT_EQ(st.duel(1, 3), (Score{2, 0, 1}));
    EXPECT_DOUBLE_EQ(st.duel(3, 1).rate(), 0.75);
    EXPECT_EQ(st.totals(1).melees, 0u);
    EXPECT_EQ(st.totals(1).matches, 2u);
}

// What the league's page draws besides the report: damage by cause, credited to the pool's robot
// in the seat, and every match's length, once.
TEST(Standings, KeepDamageByCauseAndEachMatchsLength) {
    Standings st(3);
    MatchRecord r = match_with({40, 90}, 2);
    r.ticks = 90;
    r.robots[2].stats.dealt(DamageCause::laser) = 30;
    r.robots[1].stats.taken(DamageCause::laser) = 30;
    r.robots[1].stats.taken(DamageCause::wall) = 4;
    st.add(Field{2, {2, 0}, false}, r);
    st.add(Field{2, {0, 1}, false}, match_with({10, 10}, 0));
    EXPECT_EQ(st.totals(0).damage_dealt[cause_index(DamageCause::laser)], 30u);
    EXPECT_EQ(st.totals(2).damage_taken[cause_index(DamageCause::laser)], 30u);
    EXPECT_EQ(st.totals(2).damage_taken[cause_index(DamageCause::wall)], 4u);
    EXPECT_EQ(st.totals(2).damage_dealt[cause_index(DamageCause::laser)], 0u);
    EXPECT_EQ(st.lengths(), (std::map<std::uint32_t, std::uint64_t>{{0, 1}, {90, 1}}));
}

}  // namespace
}  // namespace vx
