#include "series/fingerprint.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "game/game.h"
#include "game/observer.h"
#include "lang/opcodes.h"

namespace vx {
namespace {

TEST(Fingerprint, TheFixedBattlesHashAlikeEveryTimeAndTheBuildIsNamed) {
    const EngineIdentity engine = engine_identity();
    EXPECT_EQ(engine.fingerprint.size(), 16u);
    EXPECT_EQ(engine.fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(engine.fingerprint, std::string(16, '0'));
    EXPECT_EQ(engine_identity().fingerprint, engine.fingerprint);
    EXPECT_EQ(engine.build.rfind("Varkonix 2.00, ", 0), 0u) << engine.build;
    EXPECT_NE(engine.build.find("glibc 2."), std::string::npos) << engine.build;
}

// What the battles made happen, as an observer sees it.
struct Reach : MatchObserver {
    std::set<int> actions;                 // opcodes carried out
    std::map<int, std::set<bool>> tested;  // condition opcode: the outcomes seen
    std::set<DamageCause> blows;
    std::set<DamageCause> destroying;  // causes of blows that destroyed a robot
    int chained = 0;                   // robots destroyed by a destroyed robot's explosion
    int bursts_near_robots = 0, bursts_away = 0, bursts_on_walls = 0;
    int beams_at_robots = 0, beams_at_reach = 0;
    int overburn_lasers = 0;
    int hot_robots = 0;  // robots found above the heat that stops their programs
    int meltdowns = 0;   // blows of heat worth more than a point
    int tick_limits = 0;
    int ended_with_one = 0;

    bool follows(int) const override { return true; }
    void statement_begins(const Game&, int, int) override {}
    void condition_tested(const Game& g, int r, int line, int w, bool held) override {
        tested[g.robot(r).code[static_cast<std::size_t>(line)][w]].insert(held);
    }
    void action_done(const Game& g, int r, int line, int w) override {
        const int opcode = g.robot(r).code[static_cast<std::size_t>(line)][w];
        actions.insert(opcode < 0 ? -1 : opcode);
        if (opcode == op::lfire && g.robot(r).overburn) ++overburn_lasers;
    }
    void robot_damaged(const Game& g, int k, int armor_before, DamageSource source) override {
        blows.insert(source.cause);
        if (source.cause == DamageCause::heat && armor_before - g.robot(k).armor > 1) ++meltdowns;
        if (g.robot(k).alive()) return;
        destroying.insert(source.cause);
        if (source.cause == DamageCause::explosion) ++chained;
    }
    void tick_ends(const Game& g) override {
        for (int r = 1; r <= g.robot_count; ++r)
            hot_robots += g.robot(r).alive() && g.robot(r).heat > 400;
        if (g.at_tick_limit() && g.alive_count > 1) ++tick_limits;
        if (g.alive_count == 1) ++ended_with_one;
    }
    void missile_burst(const Game& g, int owner, int, double x, double y) override {
        if (x <= 0 || x >= 1000 || y <= 0 || y >= 1000) {
            ++bursts_on_walls;
        } else if (near_robot(g, owner, x, y)) {
            ++bursts_near_robots;
        } else {
            ++bursts_away;
        }
    }
    void laser_fired(const Game& g, int r, double x, double y) override {
        ++(near_robot(g, r, x, y) ? beams_at_robots : beams_at_reach);
    }

    static bool near_robot(const Game& g, int owner, double x, double y) {
        for (int k = 1; k <= g.robot_count; ++k) {
            const Robot& robot = g.robot(k);
            const double dx = robot.x - x, dy = robot.y - y;
            if (k != owner && robot.alive() && dx * dx + dy * dy < 13.0 * 13.0) return true;
        }
        return false;
    }
};

// The battles reach every rule of a match: a rule they never apply could change unnoticed.
TEST(Fingerprint, TheBattlesReachEveryRuleOfAMatch) {
    Reach reach;
    EXPECT_EQ(battle_fingerprint(&reach), engine_identity().fingerprint);  // watched alike
    for (int opcode = op::first_action; opcode <= op::last_action; ++opcode)
        EXPECT_TRUE(reach.actions.contains(opcode)) << "action " << opcode;
    EXPECT_TRUE(reach.actions.contains(-1)) << "assignment";
    for (int opcode = op::first_named_condition; opcode <= op::last_named_condition; ++opcode) {
        EXPECT_EQ(reach.tested[opcode], (std::set<bool>{false, true})) << "condition " << opcode;
    }
    for (const int base : {op::variable_equal, op::variable_below, op::variable_above}) {
        bool held = false, failed = false;
        for (int letter = 1; letter <= 26; ++letter) {
            held = held || reach.tested[base + letter].contains(true);
            failed = failed || reach.tested[base + letter].contains(false);
        }
        EXPECT_TRUE(held && failed) << "comparison " << base;
    }
    for (std::size_t c = 0; c < damage_cause_count; ++c) {
        const auto cause = static_cast<DamageCause>(c);
        EXPECT_TRUE(reach.blows.contains(cause)) << cause_name(cause);
    }
    for (const DamageCause cause : {DamageCause::destruct, DamageCause::explosion,
                                    DamageCause::heat, DamageCause::laser, DamageCause::missile}) {
        EXPECT_TRUE(reach.destroying.contains(cause)) << "destroyed by " << cause_name(cause);
    }
    EXPECT_GT(reach.chained, 0);
    EXPECT_GT(reach.bursts_near_robots, 0);
    EXPECT_GT(reach.bursts_away, 0);
    EXPECT_GT(reach.bursts_on_walls, 0);
    EXPECT_GT(reach.beams_at_robots, 0);
    EXPECT_GT(reach.beams_at_reach, 0);
    EXPECT_GT(reach.overburn_lasers, 0);
    EXPECT_GT(reach.hot_robots, 0);
    EXPECT_GT(reach.meltdowns, 0);
    EXPECT_GT(reach.tick_limits, 0);
    EXPECT_GT(reach.ended_with_one, 0);
}

}  // namespace
}  // namespace vx
