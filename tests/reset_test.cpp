#include "lang/reset.h"

#include <gtest/gtest.h>

#include "fakes/fakes.h"

namespace vx {
namespace {

TEST(Reset, PlaceRobotDrawsXThenYThenHeading) {
    fake::World w;
    w.random.script({0, 899, 359});
    Robot& r = w.game.robot(1);
    r.drawn_x = 7;
    r.drawn_heat = 9;
    r.overburn = true;
    r.heat = 300;
    r.speed = 40;
    r.target_speed = 60;
    r.missiles[4].active = 1.0;
    r.missiles[5].active = 1.0;
    r.stats.kills = 2;
    r.stats.taken(DamageCause::wall) = 3;
    place_robot(w.game, 1);
    EXPECT_EQ(r.x, 50.0);
    EXPECT_EQ(r.y, 949.0);
    EXPECT_EQ(r.heading, 359);
    EXPECT_EQ(r.target_heading, 359);
    EXPECT_EQ((std::vector<int>{900, 900, 360}), w.random.asked);
    EXPECT_EQ(r.armor, 100);
    EXPECT_EQ(r.hit_armor, 100);
    EXPECT_EQ(r.drawn_armor, 0);
    EXPECT_EQ(r.heat, 0);
    EXPECT_EQ(r.speed, 0);
    EXPECT_EQ(r.target_speed, 0);
    EXPECT_FALSE(r.overburn);
    EXPECT_EQ(r.missiles[4].active, 0.0);
    EXPECT_EQ(r.missiles[5].active, 1.0);  // beyond max_missiles: untouched
    EXPECT_EQ(r.drawn_x, 7);
    EXPECT_EQ(r.drawn_heat, 9);
    EXPECT_EQ(r.stats.kills, 0u);  // a match's figures start at 0
    EXPECT_EQ(r.stats.taken(DamageCause::wall), 0u);
}

TEST(Reset, NoMissileSlotsNoClearing) {
    fake::World w;
    w.game.settings.max_missiles = 0;
    w.game.robot(1).missiles[1].active = 1.0;
    place_robot(w.game, 1);
    EXPECT_EQ(w.game.robot(1).missiles[1].active, 1.0);
}

TEST(Reset, ProgramStateHoldsMotionWhereItIs) {
    fake::World w;
    Robot& r = w.game.robot(2);
    r.speed = 40;
    r.target_speed = 100;
    r.heading = 90;
    r.target_heading = 180;
    r.overburn = true;
    r.heat = 77;
    r.armor = 55;
    r.delay_ticks = 3;
    r.reload_ticks = 2;
    r.program_counter = 9;
    r.return_depth = 2;
    r.return_stack[1] = 4;
    r.variable(1) = 5;
    r.shift = 30;
    r.scan_arc = 50;
    r.missile_range = 10;
    r.scan_distance = 7;
    r.keep_shift = true;
    reset_program_state(w.game, 2);
    EXPECT_EQ(r.target_speed, 40);
    EXPECT_EQ(r.target_heading, 90);
    EXPECT_TRUE(r.overburn);
    EXPECT_EQ(r.heat, 77);
    EXPECT_EQ(r.armor, 55);
    EXPECT_EQ(r.delay_ticks, 0);
    EXPECT_EQ(r.reload_ticks, 0);
    EXPECT_EQ(r.program_counter, 0);
    EXPECT_EQ(r.return_depth, 0);
    EXPECT_EQ(r.return_stack[1], 0);
    EXPECT_EQ(r.variable(1), 0);
    EXPECT_EQ(r.shift, 0.0);
    EXPECT_EQ(r.scan_arc, 10.0);
    EXPECT_EQ(r.missile_range, 1000.0);
    EXPECT_EQ(r.scan_distance, 5000.0);
    EXPECT_FALSE(r.keep_shift);
}

TEST(Reset, StartingPositionsStayWithin50To949) {
    fake::World w;
    for (int i = 0; i < 2000; ++i) {
        reset_robot(w.game, 1);
        const Robot& r = w.game.robot(1);
        ASSERT_GE(r.x, 50.0);
        ASSERT_LE(r.x, 949.0);
        ASSERT_GE(r.y, 50.0);
        ASSERT_LE(r.y, 949.0);
        ASSERT_EQ(r.x, static_cast<int>(r.x));
    }
}

}  // namespace
}  // namespace vx
