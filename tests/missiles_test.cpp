/*
 * Puts a missile with chosen range, step and position into a robot's slot, moves it with
 * advance_missile and checks when it bursts, where it ends and what armor the burst costs. The
 * fixture turns graphics off and uses slot 1 of robot 1. Its cases cover the range, the walls and
 * nearby robots. The drawing tests use a world that logs each graphics call instead, so they can
 * check the order of erasing and drawing.
 */
#include "physics/missiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fakes/fakes.h"
#include "fakes/recording_graphics.h"
#include "fakes/robots.h"

namespace vx {
namespace {

struct Missiles : ::testing::Test {
    fake::World w;
    Game& g = w.game;
    Robot& owner = fake::put_robot(g, 1, 500, 500);
    void SetUp() override { g.settings.graphics_on = false; }

    // Takes the position first, unlike Missile itself, which has range and step before it. It
    // overwrites the whole slot, so `travelled` starts at 0 again, and a reference from an earlier
    // launch sees the new missile.
    Missile& launch(double x, double y, double dx, double dy, double range = 1000) {
        Missile& m = owner.missiles[1];
        m = Missile{1.0, 0.0, range, dx, dy, x, y};
        return m;
    }
    // Flight ticks until the missile bursts (at most `limit`).
    int fly(Missile& m, int limit = 200) {
        int ticks = 0;
        while (m.active > 0.0 && ticks < limit) {
            advance_missile(g, 1, 1);
            ++ticks;
        }
        return ticks;
    }
};

TEST_F(Missiles, RangeZeroBurstsOnTheFirstStep) {
    Missile& m = launch(506.5, 500, 13, 0, 0);
    // After one step the missile has travelled 13, which is already past 0.
    EXPECT_EQ(fly(m), 1);
    EXPECT_EQ(m.active, 0.0);
    EXPECT_EQ(m.x, 519.5);  // 19.5 from the robot: the half step of the launch and one step
}

TEST_F(Missiles, DefaultRangeBurstsWhenTravelledPassesIt) {
    const double step = 13 * std::sin(135 / 180.0 * 3.1415926535);
    // Each step counts as 13, about 9.19 along either axis. 76 steps make 988 and 77 make 1001,
    // the first value past 1000. By then x and y are near 808, so no wall ends the flight earlier.
    // The path also crosses the owner at (500, 500), which does not set it off.
    Missile& m = launch(100, 100, step, step);
    EXPECT_EQ(fly(m), 77);
    EXPECT_EQ(m.travelled, 1001.0);
    Missile& exact = launch(100, 100, step, step, 13 * 5);
    // Five steps travel exactly 65; the sixth makes 78.
    EXPECT_EQ(fly(exact), 6);  // strictly greater: 65 is not past 65
}

TEST_F(Missiles, WallsEndTheFlightOnTheWall) {
    struct Case {
        const char* name;
        double x, y, dx, dy, x_after, y_after;
    };
    const Case cases[] = {
        {"right", 995, 300, 13, 2, 1000, 302},  {"left", 5, 300, -13, 0, 0, 300},
        {"top", 300, 10, 1, -13, 301, 0},       {"bottom", 300, 990, 0, 13, 300, 1000},
        {"corner", 995, 995, 9, 9, 1000, 1000},
    };
    // A coordinate past the wall is set back onto it while the other keeps its full step: 995 + 13
    // = 1008 becomes 1000, and y goes from 300 to 302. In the corner both are set back from 1004.
    for (const Case& c : cases) {
        Missile& m = launch(c.x, c.y, c.dx, c.dy);
        EXPECT_EQ(fly(m), 1) << c.name;
        EXPECT_EQ(m.x, c.x_after) << c.name;
        EXPECT_EQ(m.y, c.y_after) << c.name;
    }
}

TEST_F(Missiles, ProximityToLiveRobotsOtherThanTheOwner) {
    struct Case {
        const char* name;
        int robot;        // 1 is the owner
        double distance;  // from the point after the first step
        int armor;        // of robot 2
        bool bursts;
    };
    const Case cases[] = {
        {"another robot within 13", 2, 12.9, 100, true},
        {"exactly 13 away", 2, 13, 100, false},
        {"a wreck", 2, 1, 0, false},
        {"its own owner", 1, 1, 100, false},
    };
    for (const Case& c : cases) {
        // Both robots are placed anew for each case, since the case before may have moved or
        // damaged them.
        fake::put_robot(g, 1, 100, 100);
        fake::put_robot(g, 2, 900, 900).armor = static_cast<std::int16_t>(c.armor);
        Robot& near = g.robot(c.robot);
        near.x = 513;
        // The missile's step ends at (513, 300), so an offset along y alone is the exact distance.
        near.y = 300 + c.distance;
        Missile& m = launch(500, 300, 13, 0);
        advance_missile(g, 1, 1);
        EXPECT_EQ(m.active == 0.0, c.bursts) << c.name;
    }
}

// The search for nearby robots has to cover all numbers, not just those after the owner's. The
// burst is 5 away from robot 1 and takes 6 of its 100 armor.
TEST_F(Missiles, ARobotNumberedBelowTheOwnerSetsOffTheBurst) {
    fake::put_robot(g, 1, 513, 305);
    Robot& shooter = fake::put_robot(g, 3, 100, 100);
    Missile& m = shooter.missiles[1];
    m = Missile{1.0, 0.0, 1000, 13, 0, 500, 300};
    advance_missile(g, 3, 1);
    EXPECT_EQ(m.active, 0.0);
    EXPECT_EQ(g.robot(1).armor, 94);
}

TEST_F(Missiles, AMissileExactlyOnTheWallFliesOn) {
    struct Case {
        double x, y, dx, dy;
    };
    // Steps that end exactly on each wall.
    const Case cases[] = {
        {987, 500, 13, 0}, {13, 500, -13, 0}, {500, 13, 0, -13}, {500, 987, 0, 13}};
    for (const Case& c : cases) {
        Missile& m = launch(c.x, c.y, c.dx, c.dy);
        advance_missile(g, 1, 1);
        EXPECT_EQ(m.active, 1.0) << c.x << "," << c.y;
    }
}

TEST_F(Missiles, TheRobotThatSetOffTheBurstTakesItsSplash) {
    // 12.5 from the step's end: near enough to set off the burst, yet far enough out to lose 3
    // armor instead of the 6 lost at 5 or 10.
    Robot& target = fake::put_robot(g, 2, 513, 312.5);
    launch(500, 300, 13, 0);
    advance_missile(g, 1, 1);
    EXPECT_EQ(target.armor, 97);
    EXPECT_EQ(owner.armor, 100);  // 200 away
}

TEST(MissileDrawing, ThePixelMovesAndIsGoneAfterTheBurst) {
    fake::RecordingWorld w;
    Robot& owner = fake::put_robot(w.game, 1, 100, 100);
    // With range 20 the first step, at 13, flies on and the second, at 26, bursts.
    owner.missiles[1] = Missile{1.0, 0.0, 20, 13, 0, 0, 500};
    advance_missile(w.game, 1, 1);
    EXPECT_EQ(w.log, (fake::EventLog{"pixel 12 240 0", "pixel 17 240 15"}));
    w.log.clear();
    advance_missile(w.game, 1, 1);
    ASSERT_GE(w.log.size(), 2u);
    // The old pixel is erased in colour 0 before the burst begins, and none is drawn at the new
    // position.
    EXPECT_EQ(w.log[0], "pixel 17 240 0");
    EXPECT_EQ(w.log[1], "color 12");  // the burst, with no pixel left behind
    EXPECT_EQ(std::count_if(w.log.begin(), w.log.end(),
                            [](const std::string& e) { return e.starts_with("pixel"); }),
              1);
}

TEST(MissileDrawing, NothingIsDrawnWithGraphicsOff) {
    fake::RecordingWorld w;
    w.game.settings.graphics_on = false;
    Robot& owner = fake::put_robot(w.game, 1, 100, 100);
    Robot& target = fake::put_robot(w.game, 2, 10, 500);
    // The step ends at x = -3, which is set back to 0. The burst does the same damage as with
    // graphics on, but logs nothing.
    owner.missiles[1] = Missile{1.0, 0.0, 1000, -13, 0, 10, 500};
    advance_missile(w.game, 1, 1);
    EXPECT_TRUE(w.log.empty());
    EXPECT_EQ(target.armor, 94);  // the burst on the wall, 10 away
}

}  // namespace
}  // namespace vx
