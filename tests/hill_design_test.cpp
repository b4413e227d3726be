// The hill's incremental design: what a change plays, and that every robot's company stays that
// of a fresh draw however the pool grew.
#include "hill/hill_design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "game/random.h"
#include "league/design.h"

namespace vx {
namespace {

// For robot `a`: the share of the fields it sits in that hold each other robot, and of its
// seats.
struct Company {
    std::map<int, double> with;
    std::vector<double> seats;
};

Company company_in_hill(const HillPool& pool, int a, int field) {
    Company c{{}, std::vector<double>(static_cast<std::size_t>(field), 0)};
    double fields = 0;
    for (const MeleeSlot& slot : pool.slots) {
        const auto seat = std::find(slot.seats.begin(), slot.seats.end(), a);
        if (seat == slot.seats.end()) continue;
        ++fields;
        ++c.seats[static_cast<std::size_t>(seat - slot.seats.begin())];
        for (const int b : slot.seats)
            if (b != a) ++c.with[b];
    }
    for (auto& [b, share] : c.with)
        share /= fields;
    for (double& s : c.seats)
        s /= fields;
    return c;
}

Company company_in_league(const LeagueDesign& design, int a) {
    Company c{{}, std::vector<double>(static_cast<std::size_t>(design.field_size()), 0)};
    double fields = 0;
    for (std::uint64_t k = 1; k <= design.melee_matches(); ++k) {
        const Field f = design.field(k);
        const auto end = f.seats.begin() + f.count;
        const auto seat = std::find(f.seats.begin(), end, a);
        if (seat == end) continue;
        ++fields;
        ++c.seats[static_cast<std::size_t>(seat - f.seats.begin())];
        for (auto b = f.seats.begin(); b != end; ++b)
            if (*b != a) ++c.with[*b];
    }
    for (auto& [b, share] : c.with)
        share /= fields;
    for (double& s : c.seats)
        s /= fields;
    return c;
}

std::vector<HillMatch> change(HillPool& pool, const HillShape& shape, std::uint64_t number,
                              int robot) {
    SeededRandom random(11);
    random.begin_stream(hill_change_stream(number));
    return add_robot(pool, shape, robot, random);
}

// Robots 1..n added one after the other.
HillPool grown(const HillShape& shape, int n) {
    HillPool pool;
    for (int r = 1; r <= n; ++r)
        change(pool, shape, static_cast<std::uint64_t>(r), r);
    return pool;
}

TEST(HillDesign, TheFirstRobotsCompanyIsThatOfAFreshLeagueOverTheWholePool) {
    const HillShape shape{4, 3000, 0};
    const int n = 9;
    const HillPool pool = grown(shape, n);
    // Robot 1 came first, robot 9 last: in a fresh league each is as likely beside it.
    const Company fresh = company_in_league(LeagueDesign(n, 4, 400, 0, 3), 0);
    for (const int a : {1, 5}) {
        const Company hill = company_in_hill(pool, a, shape.field);
        for (int b = 1; b <= n; ++b) {
            if (b == a) continue;
            EXPECT_NEAR(hill.with.at(b), fresh.with.at(b == 1 ? a - 1 : 1), 0.02)
                << "robot " << a << " beside robot " << b;
            EXPECT_NEAR(hill.with.at(b), 3.0 / 8.0, 0.02) << a << " beside " << b;
        }
        for (int s = 0; s < shape.field; ++s)
            EXPECT_NEAR(hill.seats[static_cast<std::size_t>(s)], 0.25, 0.02) << a << " seat " << s;
    }
}

TEST(HillDesign, AnAdditionPlaysItsDuelsBothWaysAndAboutAFieldsWorthOfMelees) {
    const HillShape shape{4, 200, 3};
    HillPool pool = grown(shape, 6);
    const std::uint64_t first = pool.next_match;
    const std::vector<HillMatch> added = change(pool, shape, 7, 7);
    std::map<std::pair<int, int>, int> duels;
    std::uint64_t melees = 0;
    for (std::size_t k = 0; k < added.size(); ++k) {
        EXPECT_EQ(added[k].number, first + k);
        if (!added[k].melee) {
            ++duels[{added[k].seats[0], added[k].seats[1]}];
            continue;
        }
        ++melees;
        EXPECT_NE(std::find(added[k].seats.begin(), added[k].seats.end(), 7), added[k].seats.end());
        EXPECT_EQ(std::set<int>(added[k].seats.begin(), added[k].seats.end()).size(), 4u);
    }
    for (int other = 1; other <= 6; ++other) {
        EXPECT_EQ((duels[{7, other}]), 3) << other;
        EXPECT_EQ((duels[{other, 7}]), 3) << other;
    }
    // Its own 200 fields, and a seat in 3/6 of the 1200 others'.
    EXPECT_NEAR(static_cast<double>(melees), 200 + 1200 * 0.5, 60);
}

TEST(HillDesign, ANewVersionTakesTheSeatsOfTheOldAndARemovalRefillsThem) {
    const HillShape shape{3, 50, 1};
    HillPool pool = grown(shape, 5);
    const HillPool before = pool;
    const std::vector<HillMatch> version = replace_robot(pool, shape, 2, 6);
    for (std::size_t s = 0; s < pool.slots.size(); ++s) {
        std::vector<int> expected = before.slots[s].seats;
        std::replace(expected.begin(), expected.end(), 2, 6);
        EXPECT_EQ(pool.slots[s].seats, expected);
        EXPECT_EQ(pool.slots[s].owner, before.slots[s].owner == 2 ? 6 : before.slots[s].owner);
    }
    EXPECT_EQ(
        std::count_if(version.begin(), version.end(), [](const HillMatch& m) { return !m.melee; }),
        8);
    SeededRandom random(1);
    remove_robot(pool, shape, 6, random);
    EXPECT_EQ(pool.robots, (std::vector<int>{1, 3, 4, 5}));
    for (const MeleeSlot& slot : pool.slots) {
        EXPECT_NE(slot.owner, 6);
        EXPECT_EQ(slot.seats.size(), 3u);
        EXPECT_EQ(std::count(slot.seats.begin(), slot.seats.end(), 6), 0);
        EXPECT_EQ(std::set<int>(slot.seats.begin(), slot.seats.end()).size(), 3u);
    }
    // Fewer robots than a melee holds: no field at all.
    remove_robot(pool, shape, 5, random);
    remove_robot(pool, shape, 4, random);
    for (const MeleeSlot& slot : pool.slots) {
        EXPECT_TRUE(slot.seats.empty());
        EXPECT_EQ(slot.match, 0u);
    }
}

}  // namespace
}  // namespace vx
