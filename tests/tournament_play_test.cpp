#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "fakes/current_dir.h"
#include "fakes/fakes.h"
#include "fakes/robots.h"
#include "lang/opcodes.h"
#include "series/play.h"
#include "series/roster.h"
#include "series/runner.h"
#include "series/silent.h"

namespace vx {
namespace {

// A robot that does nothing but FIRE, facing a sitter 100 units to its right.
TEST(TournamentPlay, AGunnerAgainstASitterScoresAsComputedByHand) {
    fake::World w;
    Game& g = w.game;
    g.settings.graphics_on = false;
    fake::load_program(g, 1, {{op::fire}});
    fake::load_program(g, 2, {{op::delay, 200}});
    g.robot_count = 2;
    // Placement draws: x - 50, y - 50, heading.
    w.random.script({450, 450, 90, 550, 450, 0});
    const MatchRecord record = play_match(g, 1);
    // A missile leaves at x 506.5 and bursts at its seventh step, at 597.5: 2.5 from the sitter,
    // 12 points. Eight bursts leave 4 armor, the ninth takes those. One launch every third tick:
    // the ninth, of tick 25, bursts in tick 32, when the eleventh has just been fired.
    EXPECT_EQ(record.ticks, 32u);
    EXPECT_EQ(record.winner, 1);
    EXPECT_FALSE(record.tick_limit);
    const MatchStats& gunner = record.robots[1].stats;
    const MatchStats& sitter = record.robots[2].stats;
    EXPECT_EQ(gunner.missiles_fired, 11u);
    EXPECT_EQ(gunner.missiles_hit, 9u);
    EXPECT_EQ(gunner.dealt(DamageCause::missile), 100u);
    EXPECT_EQ(gunner.kills, 1u);
    EXPECT_EQ(gunner.ticks_survived, 32u);
    EXPECT_EQ(gunner.laser_shots + gunner.taken(DamageCause::missile), 0u);
    EXPECT_EQ(sitter.taken(DamageCause::missile), 100u);
    EXPECT_EQ(sitter.ticks_survived, 31u);
    EXPECT_EQ(sitter.kills + sitter.missiles_fired, 0u);
    EXPECT_EQ(record.robots[1].armor, 100);
    EXPECT_EQ(record.robots[2].armor, 0);
}

TEST(TournamentPlay, TheTickLimitEndsAMatchWithNobodyWinning) {
    fake::World w;
    Game& g = w.game;
    g.settings.graphics_on = false;
    fake::load_program(g, 1, {{op::delay, 200}});
    fake::load_program(g, 2, {{op::delay, 200}});
    g.robot_count = 2;
    g.max_ticks = 50;
    const MatchRecord record = play_match(g, 3);
    EXPECT_EQ(record.number, 3u);
    EXPECT_EQ(record.ticks, 50u);
    EXPECT_EQ(record.winner, 0);
    EXPECT_TRUE(record.tick_limit);
    EXPECT_EQ(record.robots[2].stats.ticks_survived, 50u);
}

// The six sample robots, loaded as a batch loads them.
struct SampleBattle : ::testing::Test {
    fake::InDirectory in_examples{VARKONIX_EXAMPLES};
    SilentServices services{0};
    Game battle{services.services()};
    static constexpr std::uint64_t seed = 20240611;

    void SetUp() override {
        load_batch_battle(battle, "tournament.cfg");
        battle.max_ticks = 20000;
    }

    std::vector<MatchRecord> play(std::uint64_t matches, Shard shard, unsigned jobs) {
        RunPlan plan;
        plan.matches = matches;
        plan.shard = shard;
        plan.jobs = jobs;
        return play(plan);
    }

    std::vector<MatchRecord> play(const RunPlan& plan) {
        std::vector<MatchRecord> records;
        const std::uint64_t delivered = play_in_parallel(
            battle, seed, plan, [&](const MatchRecord& r) { records.push_back(r); });
        EXPECT_EQ(delivered, records.size());
        return records;
    }
};

TEST_F(SampleBattle, EveryNumberOfThreadsPlaysTheSameMatchesInOrder) {
    const std::vector<MatchRecord> one = play(40, {}, 1);
    ASSERT_EQ(one.size(), 40u);
    for (std::size_t i = 0; i < one.size(); ++i)
        EXPECT_EQ(one[i].number, i + 1);
    for (unsigned jobs : {2u, 8u})
        EXPECT_EQ(play(40, {}, jobs), one) << jobs;
    // Each match depends only on its number: played alone, match 17 goes the same way.
    SilentServices alone_services(seed);
    Game alone(alone_services.services());
    copy_battle(battle, alone);
    EXPECT_EQ(play_match(alone, 17), one[16]);
}

TEST_F(SampleBattle, ShardsPlayTheirShareOfTheWholeRun) {
    const std::vector<MatchRecord> whole = play(21, {}, 3);
    std::vector<bool> played(22, false);
    for (std::uint64_t k = 1; k <= 4; ++k) {
        const std::vector<MatchRecord> shard = play(21, {k, 4}, 2);
        EXPECT_EQ(shard.size(), Shard({k, 4}).size(21)) << k;
        // Shard K of N holds matches K, K + N, K + 2N ...
        ASSERT_FALSE(shard.empty());
        EXPECT_EQ(shard.front().number, k);
        for (const MatchRecord& r : shard) {
            EXPECT_EQ((r.number - 1) % 4, k - 1);
            EXPECT_EQ(r, whole[r.number - 1]);
            EXPECT_FALSE(played[r.number]);
            played[r.number] = true;
        }
    }
    EXPECT_EQ(std::count(played.begin() + 1, played.end(), true), 21);
}

// Matches of ten ticks, and a delivery that stalls at the first: the workers run a whole ring of
// waiting records ahead and must wait for room rather than overwrite one.
TEST_F(SampleBattle, ADeliveryThatStallsHoldsTheWorkersBack) {
    battle.max_ticks = 10;
    const std::vector<MatchRecord> one = play(6000, {}, 1);
    RunPlan plan;
    plan.matches = 6000;
    plan.jobs = 4;
    std::vector<MatchRecord> records;
    play_in_parallel(battle, seed, plan, [&](const MatchRecord& r) {
        if (records.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        records.push_back(r);
    });
    EXPECT_TRUE(records == one);
}

TEST_F(SampleBattle, ARunGoesOnAfterTheMatchesAlreadyDone) {
    const std::vector<MatchRecord> whole = play(40, {}, 3);
    const std::vector<MatchRecord> shard = play(40, {2, 3}, 3);
    struct Case {
        Shard shard;
        std::uint64_t done;
        const std::vector<MatchRecord>& all;
    };
    for (const Case& c : {Case{{}, 25, whole}, Case{{}, 0, whole}, Case{{2, 3}, 5, shard},
                          Case{{}, 40, whole}, Case{{}, 45, whole}}) {
        for (unsigned jobs : {1u, 4u}) {
            RunPlan plan;
            plan.matches = 40;
            plan.shard = c.shard;
            plan.jobs = jobs;
            plan.done = c.done;
            const auto from = c.all.begin() + static_cast<long>(std::min(c.done, c.all.size()));
            EXPECT_EQ(play(plan), std::vector<MatchRecord>(from, c.all.end()))
                << c.done << " done, jobs " << jobs;
        }
    }
}

TEST_F(SampleBattle, AStoppedRunDeliversTheMatchesBeforeTheStopInOrderAndStartsNoMore) {
    for (unsigned jobs : {1u, 4u}) {
        std::stop_source stopping;
        RunPlan plan;
        plan.matches = 5000;
        plan.jobs = jobs;
        plan.stop = stopping.get_token();
        std::vector<MatchRecord> records;
        const std::uint64_t delivered =
            play_in_parallel(battle, seed, plan, [&](const MatchRecord& r) {
                records.push_back(r);
                if (records.size() == 5) stopping.request_stop();
            });
        EXPECT_EQ(delivered, records.size());
        ASSERT_GE(records.size(), 5u);
        // At most the matches that the workers had already finished, far from all of them.
        EXPECT_LT(records.size(), 2000u) << jobs;
        for (std::size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(records[i].number, i + 1);
    }
}

TEST_F(SampleBattle, EachRecordComesWithWhatItsWorkerPreparedFromIt) {
    RunPlan plan;
    plan.matches = 30;
    plan.jobs = 4;
    std::vector<std::string> lines;
    play_in_parallel(
        battle, seed, plan, [](const MatchRecord& r) { return std::to_string(r.number * 7); },
        [&](const MatchRecord& r, const std::string& line) {
            EXPECT_EQ(line, std::to_string(r.number * 7));
            lines.push_back(line);
        });
    EXPECT_EQ(lines.size(), 30u);
}

TEST_F(SampleBattle, ADeliveryThatFailsStopsTheWorkers) {
    int delivered = 0;
    RunPlan plan;
    plan.matches = 1000;
    plan.jobs = 4;
    EXPECT_THROW(play_in_parallel(battle, seed, plan,
                                  [&](const MatchRecord&) {
                                      if (++delivered == 3) throw std::runtime_error("disk full");
                                  }),
                 std::runtime_error);
    EXPECT_EQ(delivered, 3);
}

}  // namespace
}  // namespace vx
