/*
 * Checks one tick of a robot's motion: turning, speed, heat, walls and collisions. The tests set a
 * robot's fields directly, call motion_step (two heat cases call overheat_check instead) and
 * compare the fields left behind. The expected numbers therefore pin the order inside the step as
 * well as its results: turn and speed change come before the move, and cooling comes before the
 * heat limit on speed. Table loops place their robots afresh for each case, so heat, armor and
 * speed do not leak from one case into the next.
 */
#include "physics/motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fakes/fakes.h"
#include "fakes/robots.h"

namespace vx {
namespace {

// w has to stay declared before g and robot: members are initialised in declaration order, and
// both references reach into it. Many tests place robot 1 again and then go on using robot, so
// they depend on put_robot refilling the same object.
struct Motion : ::testing::Test {
    fake::World w;
    Game& g = w.game;
    Robot& robot = fake::put_robot(g, 1, 500, 500);
    void SetUp() override { g.settings.graphics_on = false; }
};

// A tick turns by at most 15 degrees, or 22 with overburn. A target within one step is taken
// exactly and for free; a longer turn costs 1 heat for the tick, or 3 with overburn. From 350 to
// 10 is 20 degrees, so the first tick reaches 5 and pays 1, and the second lands on 10 unpaid.
// From 180 to 0 all twelve ticks pay, because the last is a full step to 360 and no snap.
TEST_F(Motion, TurningSequences) {
    struct Case {
        const char* name;
        int heading, target;
        bool overburn;
        std::vector<int> headings;  // after each tick, until the target is reached
        // Heat paid for turning alone; cooling and the flat overburn charge are added up in the
        // loop.
        int heat_cost;
    };
    const Case cases[] = {
        {"across the seam the short way", 350, 10, false, {5, 10}, 1},
        {"exactly 180 apart turns away from the target's value",
         0,
         180,
         false,
         {345, 330, 315, 300, 285, 270, 255, 240, 225, 210, 195, 180},
         11},
        {"180 to 0 reaches 360, normalised to 0",
         180,
         0,
         false,
         {195, 210, 225, 240, 255, 270, 285, 300, 315, 330, 345, 0},
         12},
        {"one full step snaps for free", 100, 115, false, {115}, 0},
        {"one degree more takes two ticks", 100, 116, false, {115, 116}, 1},
        {"overburn step snaps for free", 100, 78, true, {78}, 0},
        {"overburn step", 100, 77, true, {78, 77}, 3},
    };
    for (const Case& c : cases) {
        fake::put_robot(g, 1, 500, 500, c.heading);
        robot.target_heading = static_cast<std::int16_t>(c.target);
        robot.overburn = c.overburn;
        // Twelve ticks of cooling take 96 from 200, so the heat stays clear of the floor at 0, and
        // it starts below the 300 above which damage is rolled.
        int heat = 200;
        robot.heat = static_cast<std::int16_t>(heat);
        std::vector<int> headings;
        for (std::size_t tick = 0; tick < c.headings.size(); ++tick) {
            motion_step(g, 1);
            headings.push_back(robot.heading);
            // Cooling takes 8 a tick and overburn gives 3 back. The last case ends at 200 - 2 * 8
            // + 2 * 3 + 3 = 193.
            heat -= 8;
            if (c.overburn) heat += 3;
        }
        EXPECT_EQ(headings, c.headings) << c.name;
        EXPECT_EQ(robot.heat, heat + c.heat_cost) << c.name;
        EXPECT_EQ(robot.x, 500.0);
    }
}

// The target loses 360 twice within one call: 1000 becomes 640, then 280. It is not reduced fully
// before the turn, so code that reads target_heading must not assume that it lies in 0..359.
TEST_F(Motion, FarTargetComesBackBy360OnEachSideOfTheTurn) {
    robot.heading = 100;
    robot.target_heading = 1000;
    motion_step(g, 1);
    EXPECT_EQ(robot.heading, 85);
    EXPECT_EQ(robot.target_heading, 280);
}

// With keep_shift the shift gives up what the heading gains, then wraps by 360. Turning from 0 to
// 15 takes a shift of 0 to -15, which is 345; turning from 90 to 75 takes 350 to 365, which is 5.
TEST_F(Motion, KeepShiftHoldsTheTurretInTheArena) {
    struct Case {
        int heading, target;
        double shift, shift_after;
    };
    // The second turns through the seam: the raw difference is 345, and the wrap mends it.
    for (const Case& c : {Case{0, 90, 0, 345}, Case{5, 350, 0, 15}, Case{90, 0, 350, 5}}) {
        fake::put_robot(g, 1, 500, 500, c.heading);
        robot.target_heading = static_cast<std::int16_t>(c.target);
        robot.shift = c.shift;
        robot.keep_shift = true;
        motion_step(g, 1);
        EXPECT_EQ(robot.shift, c.shift_after) << c.heading << " to " << c.target;
    }
}

// One step subtracts 360 a single time, so 900 becomes 540 and is still out of range after the
// call.
TEST_F(Motion, ShiftWrapsOnceEvenWithoutKeepShift) {
    robot.shift = 900;
    motion_step(g, 1);
    EXPECT_EQ(robot.shift, 540.0);
}

// Speed rises by 5 a tick, or 8 with overburn, and the last change is cut short at the target.
// Overburn gives 8, 16 and so on to 96, then 100 and not 104.
TEST_F(Motion, AccelerationSequences) {
    for (bool overburn : {false, true}) {
        const int change = overburn ? 8 : 5;
        std::vector<int> expected;
        for (int s = change; s < 100; s += change)
            expected.push_back(s);
        expected.push_back(100);
        // Starting at the left wall and heading right leaves the whole width for the run, so no
        // wall resets the speed halfway.
        fake::put_robot(g, 1, 0, 500, 90);
        robot.target_speed = 100;
        robot.overburn = overburn;
        std::vector<int> speeds;
        while (speeds.size() < expected.size()) {
            motion_step(g, 1);
            speeds.push_back(robot.speed);
        }
        EXPECT_EQ(speeds, expected) << overburn;
    }
}

// Both values are clamped to 0..100 before the speed changes: 120 becomes 100 and then loses 5.
// Clamping afterwards would give 115 cut to 100, not 95.
TEST_F(Motion, SpeedsAreClampedAndDecelerate) {
    robot.speed = 120;
    robot.target_speed = -30;
    motion_step(g, 1);
    EXPECT_EQ(robot.target_speed, 0);
    EXPECT_EQ(robot.speed, 95);
    EXPECT_EQ(robot.heat, -5);  // 3 for the change, cooled by 8
}

// Cooling happens only while heat is above 0 and may overshoot: 4 becomes -4, and the next step
// lifts that to 0. The upper bound of 550 applies after cooling, since 600 capped first would end
// at 542.
TEST_F(Motion, HeatBoundsAndCooling) {
    struct Case {
        int heat, after;
    };
    for (const Case& c : {Case{4, -4}, Case{-4, 0}, Case{0, 0}, Case{100, 92}, Case{600, 550}}) {
        fake::put_robot(g, 1, 500, 500);
        robot.heat = static_cast<std::int16_t>(c.heat);
        motion_step(g, 1);
        EXPECT_EQ(robot.heat, c.after) << c.heat;
    }
}

// The robot neither turns nor accelerates here, so the 3 is charged for the flag itself: 100 + 3 -
// 8 = 95.
TEST_F(Motion, OverburnCostsHeatEveryTick) {
    robot.overburn = true;
    robot.heat = 100;
    motion_step(g, 1);
    EXPECT_EQ(robot.heat, 95);
}

// The two rolls live in different functions: motion_step asks for a draw with 10 and takes one
// armor point, overheat_check asks with 30 and takes all of it. In both a draw of 1 is the hit.
// The limits are strict, so exactly 300 or 500 asks for nothing, which matters because an extra
// draw would shift all later random numbers of a battle.
TEST(HeatRolls, HeatDamageAboveThreeHundredMeltdownAboveFiveHundred) {
    struct Case {
        const char* name;
        void (*step)(Game&, int);
        int heat;  // at the start of the call
        int draw;
        std::vector<int> asked;
        int armor;
    };
    // motion_step cools by 8 before its roll.
    const Case cases[] = {
        {"heat damage: 300 draws nothing", motion_step, 308, 1, {}, 100},
        {"heat damage: 301 draws", motion_step, 309, 1, {10}, 99},
        {"heat damage: a miss", motion_step, 309, 0, {10}, 100},
        {"meltdown: 500 draws nothing", overheat_check, 500, 1, {}, 100},
        {"meltdown: 501 draws", overheat_check, 501, 1, {30}, 0},
        {"meltdown: a miss", overheat_check, 550, 2, {30}, 100},
    };
    for (const Case& c : cases) {
        // Each case needs its own world, because asked records the draws made in it.
        fake::World w;
        w.game.settings.graphics_on = false;
        Robot& robot = fake::put_robot(w.game, 1, 500, 500);
        robot.heat = static_cast<std::int16_t>(c.heat);
        w.random.script({c.draw});
        c.step(w.game, 1);
        EXPECT_EQ(w.random.asked, c.asked) << c.name;
        EXPECT_EQ(robot.armor, c.armor) << c.name;
    }
}

// Above 250 heat the speed is held to 50, above 200 to 70, above 150 to 85 and above 100 to 95. A
// robot already slower is left alone, as at 260 with speed 40. Only speed is cut; target_speed
// keeps the robot's wish, so it can accelerate again after cooling.
TEST_F(Motion, HeatLimitsSpeedButNotTheWish) {
    struct Case {
        int heat_at_limit, speed, limited;
    };
    const Case cases[] = {{251, 60, 50},  {250, 60, 60},   {201, 80, 70}, {151, 90, 85},
                          {101, 100, 95}, {100, 100, 100}, {260, 40, 40}};
    for (const Case& c : cases) {
        fake::put_robot(g, 1, 500, 500);
        // The limit looks at the heat after cooling, so the 8 is added beforehand: 259 is 251 when
        // the limit is applied.
        robot.heat = static_cast<std::int16_t>(c.heat_at_limit + 8);
        robot.speed = robot.target_speed = static_cast<std::int16_t>(c.speed);
        motion_step(g, 1);
        EXPECT_EQ(robot.speed, c.limited) << c.heat_at_limit;
        EXPECT_EQ(robot.target_speed, c.speed);
    }
}

// Full speed covers 7 units a tick. Heading 90 points right and heading 0 points up, where y gets
// smaller.
TEST_F(Motion, StepFollowsHeadingAndSpeed) {
    robot.heading = robot.target_heading = 90;
    robot.speed = robot.target_speed = 100;
    motion_step(g, 1);
    EXPECT_NEAR(robot.x, 507.0, 1e-9);
    EXPECT_NEAR(robot.y, 500.0, 1e-9);
    robot.heading = robot.target_heading = 0;
    motion_step(g, 1);
    EXPECT_NEAR(robot.y, 493.0, 1e-9);
}

// The position is cut back to the wall and both speeds drop to 0, so the robot does not push on by
// itself. Each wall crossed costs a point: in the corner case the step of about 4.95 both ways
// passes x = 1000 and y = 0, which leaves 98.
TEST_F(Motion, WallsStopTheRobotAndCostAPointEach) {
    struct Case {
        const char* name;
        double x, y;
        int heading;
        double x_after, y_after;
        int armor;
    };
    const Case cases[] = {
        {"right", 998, 500, 90, 1000, 500, 99}, {"left", 2, 500, 270, 0, 500, 99},
        {"top", 500, 3, 0, 500, 0, 99},         {"bottom", 500, 997, 180, 500, 1000, 99},
        {"corner", 999, 1, 45, 1000, 0, 98},
    };
    for (const Case& c : cases) {
        fake::put_robot(g, 1, c.x, c.y, c.heading);
        robot.speed = robot.target_speed = 100;
        motion_step(g, 1);
        EXPECT_NEAR(robot.x, c.x_after, 1e-9) << c.name;
        EXPECT_NEAR(robot.y, c.y_after, 1e-9) << c.name;
        EXPECT_EQ(robot.speed, 0) << c.name;
        EXPECT_EQ(robot.target_speed, 0) << c.name;
        EXPECT_EQ(robot.armor, c.armor) << c.name;
    }
}

// Distance is measured from the point the step would reach: 500 + 3.5 lies 6.5 from the other
// robot, under the limit of 10. The mover then stays where it was.
TEST_F(Motion, CollisionStopsBothAndCostsEachAPoint) {
    robot.heading = robot.target_heading = 90;
    robot.speed = robot.target_speed = 50;
    Robot& other = fake::put_robot(g, 2, 510, 500);
    other.speed = other.target_speed = 30;
    motion_step(g, 1);
    EXPECT_EQ(robot.x, 500.0);
    EXPECT_EQ(robot.armor, 99);
    EXPECT_EQ(other.armor, 99);
    EXPECT_EQ(robot.speed, 0);
    EXPECT_EQ(robot.target_speed, 0);
    EXPECT_EQ(other.speed, 0);
    EXPECT_EQ(other.target_speed, 0);
}

// The search does not stop at the first hit: the robots 5 and about 5.8 away each cost the mover a
// point. Standing still does not prevent a collision.
TEST_F(Motion, EveryRobotTooCloseCollidesInOneTick) {
    fake::put_robot(g, 2, 505, 500);
    fake::put_robot(g, 3, 495, 503);
    fake::put_robot(g, 4, 520, 500);
    motion_step(g, 1);
    EXPECT_EQ(robot.armor, 98);
    EXPECT_EQ(g.robot(2).armor, 99);
    EXPECT_EQ(g.robot(3).armor, 99);
    EXPECT_EQ(g.robot(4).armor, 100);
}

TEST_F(Motion, CollisionsWithRobotsNumberedBelowAndAboveTheMover) {
    // Robot 3 drives right into robot 1 and robot 5; robot 2 stands exactly 10 away, which is no
    // collision, robot 4 just inside.
    struct Case {
        const char* name;
        int mover;
        double other_x;
        int other;
        bool collides;
    };
    const Case cases[] = {
        {"a lower number", 3, 510, 1, true},
        {"a higher number", 3, 510, 5, true},
        {"exactly 10 apart", 3, 517, 2, false},
        {"just inside 10", 3, 516.99, 4, true},
    };
    for (const Case& c : cases) {
        fake::World w;
        w.game.settings.graphics_on = false;
        // Parks all five far below the lane at y = 500, so that only the pair placed next can
        // meet.
        for (int r = 1; r <= 5; ++r)
            fake::put_robot(w.game, r, 100.0 * r, 900);
        Robot& mover = fake::put_robot(w.game, c.mover, 500, 500, 90);
        mover.speed = mover.target_speed = 100;
        Robot& other = fake::put_robot(w.game, c.other, c.other_x, 500);
        motion_step(w.game, c.mover);
        EXPECT_EQ(other.armor, c.collides ? 99 : 100) << c.name;
        EXPECT_EQ(mover.armor, c.collides ? 99 : 100) << c.name;
        EXPECT_NEAR(mover.x, c.collides ? 500.0 : 507.0, 1e-9) << c.name;
    }
}

// A collision sets the step to zero for the robots tested after it, in order of number. From (507,
// 500) robot 3 is about 7.6 away and robot 4 about 11.4; from (500, 500) they are about 14.3 and
// 9. So robot 4 is hit and robot 3 is not, the reverse of what the full step would give.
TEST_F(Motion, RobotsAfterACollisionAreTestedAgainstTheZeroStep) {
    // Robot 1 steps 7 to the right. Robot 2 lies in its way; robot 3 is near only the point the
    // step would reach, robot 4 near only where robot 1 stays.
    robot.heading = robot.target_heading = 90;
    robot.speed = robot.target_speed = 100;
    Robot& in_the_way = fake::put_robot(g, 2, 510, 500);
    Robot& near_the_step = fake::put_robot(g, 3, 514, 503);
    Robot& near_the_robot = fake::put_robot(g, 4, 500, 491);
    motion_step(g, 1);
    EXPECT_EQ(in_the_way.armor, 99);
    EXPECT_EQ(near_the_step.armor, 100);
    EXPECT_EQ(near_the_robot.armor, 99);
    EXPECT_EQ(robot.armor, 98);
}

TEST_F(Motion, ARobotOnTheWallMeetsItOnlyBeyondIt) {
    // At rest on a wall or in a corner: no wall is crossed, no damage.
    struct Case {
        double x, y;
    };
    for (const Case& c : {Case{1000, 500}, Case{0, 500}, Case{500, 0}, Case{500, 1000}, Case{0, 0},
                          Case{1000, 1000}}) {
        fake::put_robot(g, 1, c.x, c.y, 90);
        motion_step(g, 1);
        EXPECT_EQ(robot.armor, 100) << c.x << "," << c.y;
    }
}

TEST_F(Motion, SlidingDownTheRightWallCostsAPointEveryTick) {
    // With pi as 3.1415926535, heading 180 has a sine just above 0: each step goes past 1000.
    fake::put_robot(g, 1, 1000, 500, 180);
    for (int tick = 1; tick <= 4; ++tick) {
        // The wall has just zeroed both speeds, so they must be set again for the next tick to
        // move. Only x is cut back: y still gains 3.5 each time, 14 in four ticks.
        robot.speed = robot.target_speed = 50;
        motion_step(g, 1);
        EXPECT_EQ(robot.x, 1000.0);
        EXPECT_EQ(robot.speed, 0);
    }
    EXPECT_EQ(robot.armor, 96);
    EXPECT_NEAR(robot.y, 514.0, 1e-9);
}

// Each case would end elsewhere if the move used the old values: unturned it would go straight up,
// unaccelerated it would stay at 500, and unlimited it would cover 7 instead of 3.5.
TEST_F(Motion, TheStepUsesTheHeadingAfterTheTurnAndTheSpeedAfterTheLimits) {
    struct Case {
        const char* name;
        int heading, target;
        int speed, target_speed;
        int heat;
        double x, y;  // after the step, from (500, 500)
    };
    const double s15 = 7 * std::sin(15 / 180.0 * 3.1415926535);
    const double c15 = 7 * std::cos(15 / 180.0 * 3.1415926535);
    const Case cases[] = {
        {"turned the whole way", 0, 15, 100, 100, 0, 500 + s15, 500 - c15},
        {"accelerated first", 90, 90, 0, 100, 0, 500.35, 500},
        {"limited by heat", 90, 90, 100, 100, 259, 503.5, 500},
    };
    for (const Case& c : cases) {
        fake::put_robot(g, 1, 500, 500, c.heading);
        robot.target_heading = static_cast<std::int16_t>(c.target);
        robot.speed = static_cast<std::int16_t>(c.speed);
        robot.target_speed = static_cast<std::int16_t>(c.target_speed);
        robot.heat = static_cast<std::int16_t>(c.heat);
        motion_step(g, 1);
        EXPECT_NEAR(robot.x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(robot.y, c.y, 1e-9) << c.name;
    }
}

// The order is costs, floor at 0, then cooling if anything is left. From -5 the 3 for acceleration
// gives -2, which is floored to 0; from -2 it gives 1, which cools to -7. With overburn, 100 + 3 +
// 2 - 8 = 97.
TEST_F(Motion, HeatCostsOfOneStep) {
    struct Case {
        const char* name;
        int heat, speed, target_speed;
        bool overburn;
        int after;
    };
    const Case cases[] = {
        // Negative heat from the last step is floored only after this step's costs are added.
        {"negative heat absorbs the acceleration", -5, 0, 100, false, 0},
        {"negative heat then cooled", -2, 0, 100, false, -7},
        {"acceleration costs 3", 100, 0, 100, false, 95},
        {"overburn acceleration costs 2, overburn 3", 100, 0, 100, true, 97},
        // A wish above 100 is clamped, so a robot at full speed pays nothing to accelerate.
        {"target speed above 100", 100, 100, 150, false, 92},
    };
    for (const Case& c : cases) {
        fake::put_robot(g, 1, 500, 500, 90);
        robot.heat = static_cast<std::int16_t>(c.heat);
        robot.speed = static_cast<std::int16_t>(c.speed);
        robot.target_speed = static_cast<std::int16_t>(c.target_speed);
        robot.overburn = c.overburn;
        motion_step(g, 1);
        EXPECT_EQ(robot.heat, c.after) << c.name;
        EXPECT_LE(robot.target_speed, 100) << c.name;
    }
}

// The step ends 2 units from the wreck, well inside collision range, yet armor 0 takes a robot out
// of the test.
TEST_F(Motion, WrecksAreNoObstacle) {
    robot.heading = robot.target_heading = 90;
    robot.speed = robot.target_speed = 100;
    fake::put_robot(g, 2, 505, 500).armor = 0;
    motion_step(g, 1);
    EXPECT_NEAR(robot.x, 507.0, 1e-9);
    EXPECT_EQ(robot.armor, 100);
}

// Zero armor excuses the robot being hit, not the mover: it still stops the other and costs it a
// point. Its own armor stays at 0 and does not go negative.
TEST_F(Motion, ADestroyedRobotStillMovesAndCollides) {
    robot.armor = 0;
    robot.heading = robot.target_heading = 90;
    robot.speed = robot.target_speed = 100;
    Robot& other = fake::put_robot(g, 2, 512, 500);
    motion_step(g, 1);
    EXPECT_EQ(other.armor, 99);
    EXPECT_EQ(other.speed, 0);
    EXPECT_EQ(robot.armor, 0);
    EXPECT_EQ(robot.x, 500.0);
}

}  // namespace
}  // namespace vx
