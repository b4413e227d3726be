// A match recorded as a replay, read back tick by tick and held against the match itself.
#include "replay/replay_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "exec/turns.h"
#include "fakes/current_dir.h"
#include "fakes/fakes.h"
#include "fakes/replay_states.h"
#include "game/observer_list.h"
#include "lang/program_hash.h"
#include "replay/gzip.h"
#include "series/play.h"
#include "series/roster.h"

namespace vx {
namespace {

std::int64_t thousandths(double v) {
    return std::llround(v * 1000.0);
}

// The match as the engine has it at the start and after every tick, with the source line of the
// statement each robot began last.
struct Truth : MatchObserver {
    struct Tick {
        std::vector<fake::ReplayRobot> robots;
        std::map<std::pair<int, int>, std::pair<std::int64_t, std::int64_t>> missiles;
    };
    std::vector<Tick> ticks;
    std::array<int, max_robots + 1> lines{};

    bool follows(int) const override { return true; }
    void statement_begins(const Game& game, int r, int line) override {
        lines[static_cast<std::size_t>(r)] = game.robot(r).source.source_line(line);
    }
    void condition_tested(const Game&, int, int, int, bool) override {}
    void action_done(const Game&, int, int, int) override {}
    void statement_ends(const Game&, int, int) override {}
    void robot_damaged(const Game&, int, int, DamageSource) override {}
    void match_begins(const Game& game) override { keep(game); }
    void tick_ends(const Game& game) override { keep(game); }

    void keep(const Game& game) {
        Tick tick;
        for (int r = 1; r <= game.robot_count; ++r) {
            const Robot& robot = game.robot(r);
            tick.robots.push_back({thousandths(robot.x), thousandths(robot.y), robot.heading,
                                   static_cast<int>(std::lround(robot.heading + robot.shift)) % 360,
                                   robot.speed, robot.armor, robot.heat,
                                   lines[static_cast<std::size_t>(r)]});
            for (int m = 1; m <= game.settings.max_missiles; ++m) {
                const Missile& missile = robot.missiles[static_cast<std::size_t>(m)];
                if (missile.active > 0.0)
                    tick.missiles[{r, m}] = {thousandths(missile.x), thousandths(missile.y)};
            }
        }
        ticks.push_back(tick);
    }
};

// The six sample robots fight one match unseen, recorded and watched.
struct Recorded : ::testing::Test {
    fake::World w;
    Game& g = w.game;
    ReplayRecorder recorder{"Varkonix test"};
    Truth truth;
    ObserverList both;

    void SetUp() override {
        fake::InDirectory here(VARKONIX_EXAMPLES);
        load_batch_battle(g, "melee.cfg");
        g.max_ticks = 3000;
        g.seed = 12;
        both.add(recorder);
        both.add(truth);
        g.observer = both.attached();
        play_match(g, 1);
    }
};

TEST_F(Recorded, EveryTickReadBackIsTheMatchAsTheEnginePlayedIt) {
    ASSERT_TRUE(recorder.complete());
    const fake::ReplayRead read = fake::read_replay(gunzip(gzip(recorder.lines())));
    ASSERT_EQ(read.ticks.size(), truth.ticks.size());
    ASSERT_EQ(read.ticks.size(), g.tick + 1);
    for (std::size_t t = 0; t < read.ticks.size(); ++t) {
        const fake::ReplayTick& tick = read.ticks[t];
        ASSERT_EQ(tick.tick, t);
        ASSERT_EQ(tick.robots.size(), truth.ticks[t].robots.size());
        for (std::size_t r = 0; r < tick.robots.size(); ++r) {
            ASSERT_EQ(tick.robots[r], truth.ticks[t].robots[r])
                << "tick " << t << " robot " << r + 1;
        }
        ASSERT_EQ(tick.missiles, truth.ticks[t].missiles) << "tick " << t;
    }
    const nlohmann::json end = nlohmann::json::parse(read.end);
    EXPECT_EQ(end["end"], "over");
    EXPECT_EQ(end["ticks"], g.tick);
}

// Hits add up to the armor every robot lost, by cause, with the robot credited as the engine
// credits it; launches, laser shots and destructions are those the engine counted.
TEST_F(Recorded, EventsAddUpToWhatTheEngineCounted) {
    const fake::ReplayRead read = fake::read_replay(recorder.lines());
    std::map<std::pair<int, std::string>, std::uint32_t> taken;
    std::map<std::pair<int, std::string>, std::uint32_t> dealt;
    std::map<int, std::uint32_t> launches, lasers, kills;
    std::map<int, std::uint32_t> destroyed_at;
    for (const fake::ReplayTick& tick : read.ticks) {
        for (const fake::ReplayEvent& e : tick.events) {
            if (e.kind == "hit") {
                taken[{e.robot, e.cause}] += static_cast<std::uint32_t>(e.lost);
                if (e.by != 0) dealt[{e.by, e.cause}] += static_cast<std::uint32_t>(e.lost);
            }
            if (e.kind == "launch") ++launches[e.robot];
            if (e.kind == "laser") ++lasers[e.robot];
            if (e.kind == "destroyed") {
                EXPECT_FALSE(destroyed_at.count(e.robot)) << "destroyed twice";
                destroyed_at[e.robot] = tick.tick;
                EXPECT_EQ(tick.robots[static_cast<std::size_t>(e.robot - 1)].armor, 0);
            }
        }
    }
    int wrecks = 0;
    for (int r = 1; r <= g.robot_count; ++r) {
        const MatchStats& stats = g.robot(r).stats;
        for (std::size_t c = 0; c < damage_cause_count; ++c) {
            const std::string cause = damage_cause_names[c];
            EXPECT_EQ((taken[{r, cause}]), stats.damage_taken[c]) << r << " " << cause;
            EXPECT_EQ((dealt[{r, cause}]), stats.damage_dealt[c]) << r << " " << cause;
        }
        EXPECT_EQ(launches[r], stats.missiles_fired) << r;
        EXPECT_EQ(lasers[r], stats.laser_shots) << r;
        EXPECT_EQ(destroyed_at.count(r) == 1, !g.robot(r).alive()) << r;
        if (!g.robot(r).alive()) {
            ++wrecks;
            EXPECT_EQ(destroyed_at[r], stats.ticks_survived + 1) << r;
        }
    }
    EXPECT_GE(wrecks, 2) << "a battle that shows little";
}

TEST_F(Recorded, HeaderNamesTheMatchAndEveryRobotWithItsProgram) {
    const nlohmann::json header = nlohmann::json::parse(fake::read_replay(recorder.lines()).header);
    EXPECT_EQ(header["format"], "varkonix-replay");
    EXPECT_EQ(header["version"], ReplayRecorder::format_version);
    EXPECT_EQ(header["program"], "Varkonix test");
    EXPECT_EQ(header["seed"], 12);
    EXPECT_EQ(header["match"], 1);
    EXPECT_EQ(header["settings"]["max_ticks"], 3000);
    ASSERT_EQ(header["robots"].size(), 6u);
    for (int r = 1; r <= g.robot_count; ++r) {
        const nlohmann::json& robot = header["robots"][static_cast<std::size_t>(r - 1)];
        EXPECT_EQ(robot["name"], g.robot(r).name);
        EXPECT_EQ(robot["color"], r + 1);
        EXPECT_EQ(robot["program_hash"], program_hash(g.robot(r)));
        // Each compiled line's text stands on its source line.
        const std::string source = robot["source"];
        const int compiled = g.robot(r).line_count;
        const int source_line = robot["source_lines"][static_cast<std::size_t>(compiled - 1)];
        std::size_t at = 0;
        for (int n = 1; n < source_line; ++n)
            at = source.find('\n', at) + 1;
        EXPECT_EQ(
            source.substr(at, source.find('\n', at) - at).find(g.robot(r).source.text(compiled)),
            0u)
            << r;
    }
}

// A match cut short by a key ends its record where it stopped; ticks played again after a step
// back are not written twice; only the first match is recorded.
TEST(Replay, ACutMatchEndsWhereItStoppedAndTicksAreWrittenOnce) {
    fake::World w;
    Game& g = w.game;
    {
        fake::InDirectory here(VARKONIX_EXAMPLES);
        load_batch_battle(g, "melee.cfg");
    }
    ReplayRecorder recorder("Varkonix test");
    g.observer = &recorder;
    begin_match(g, 1);
    for (int t = 0; t < 5; ++t)
        play_turns(g);
    g.tick = 3;  // two ticks back, played again
    for (int t = 0; t < 3; ++t)
        play_turns(g);
    begin_match(g, 2);
    play_turns(g);
    const fake::ReplayRead read = fake::read_replay(recorder.lines());
    ASSERT_EQ(read.ticks.size(), 7u);
    EXPECT_EQ(read.ticks.back().tick, 6u);
    const nlohmann::json end = nlohmann::json::parse(read.end);
    EXPECT_EQ(end["end"], "cut short");
    EXPECT_EQ(end["ticks"], 6);
    EXPECT_EQ(end["survivors"].size(), 6u);
    EXPECT_EQ(recorder.lines().back(), '\n');
}

// A match that the tick limit ends is over, not cut short, even after the run's finish: its
// end line names the last tick and every robot still alive.
TEST(Replay, AMatchEndedByTheTickLimitIsOver) {
    fake::World w;
    Game& g = w.game;
    {
        fake::InDirectory here(VARKONIX_EXAMPLES);
        load_batch_battle(g, "melee.cfg");
    }
    g.max_ticks = 60;
    g.seed = 3;
    ReplayRecorder recorder("Varkonix test");
    g.observer = &recorder;
    play_match(g, 1);
    recorder.finish();  // as every run does after its matches
    ASSERT_EQ(g.tick, 60u);
    ASSERT_GT(g.live_robots(), 1);
    const nlohmann::json end = nlohmann::json::parse(fake::read_replay(recorder.lines()).end);
    EXPECT_EQ(end["end"], "over");
    EXPECT_EQ(end["ticks"], 60);
    EXPECT_EQ(end["survivors"].size(), static_cast<std::size_t>(g.live_robots()));
}

TEST(Gzip, RoundTripAndDamagedData) {
    const std::string text(100000, 'v');
    const std::string packed = gzip(text);
    EXPECT_LT(packed.size(), 1000u);
    EXPECT_EQ(gunzip(packed), text);
    EXPECT_EQ(gunzip(gzip("")), "");
    EXPECT_THROW(gunzip(packed.substr(0, packed.size() / 2)), std::runtime_error);
    EXPECT_THROW(gunzip("not gzip"), std::runtime_error);
}

}  // namespace
}  // namespace vx
