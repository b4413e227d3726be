/*
 * Runs single conditions and short statements of a robot's program against a fake world, and
 * checks whether they hold, how many words they take and what they change. Tests put robots into
 * numbered slots, set their state, evaluate words, then look at the result and at fields such as
 * scan_distance and delay_ticks. The geometry tests need no world: they pin down bearing, in_arc
 * and scan_direction, which the random edge test later uses as its reference for enemy_scan. State
 * lasts from one evaluation to the next within a test, so the order of calls matters.
 */
#include "exec/conditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "exec/actions.h"
#include "exec/execute.h"
#include "exec/scan.h"
#include "fakes/fakes.h"
#include "fakes/robots.h"
#include "lang/angles.h"
#include "lang/opcodes.h"

namespace vx {
namespace {

// An operand of 10000 + k stands for the robot's variable k, so 10001 reads variable(1) and the
// 10026 used below reads variable(26).
constexpr int A = 10001;

// The variable comparisons of a letter: L=, L< and L>.
constexpr int equal_of(char letter) {
    // 'A' gives the base + 1 and 'Z' the base + 26. The base itself belongs to no letter, which
    // the "names no variable" cases rely on.
    return op::variable_equal + (letter - 'A' + 1);
}
constexpr int below_of(char letter) {
    return op::variable_below + (letter - 'A' + 1);
}
constexpr int above_of(char letter) {
    return op::variable_above + (letter - 'A' + 1);
}
// Cut short on purpose of agreement with the code under test: with a full-precision pi, 540
// degrees would differ by about 2.7e-10, far beyond the 1e-12 that the direction test allows.
constexpr double pi = 3.1415926535;

// The members are initialised in this order: g refers into w, and robot to slot 1 of g. Putting
// robot 1 again refills that slot, so the reference stays usable.
struct Conditions : ::testing::Test {
    fake::World w;
    Game& g = w.game;
    Robot& robot = fake::put_robot(g, 1, 500, 500);

    // Whether the condition holds, and the words it then takes.
    int evaluate(std::vector<int> words) {
        // A result of 2 means an opcode and its operand, 1 an opcode alone, and 0 that the
        // condition fails.
        const CodeLine line = fake::code_line(words);
        return evaluate_condition(g, 1, line, 1);
    }
};

// A condition on a robot at (500, 500) heading 0, at rest, with `prepare` applied first.
struct Case {
    const char* name;
    std::vector<int> words;
    // A plain function pointer, so the lambdas in the table can capture nothing and reach just the
    // robot they are given. It is called unchecked and must not be null.
    void (*prepare)(Robot&);
    int taken;  // 0: does not hold
};

// Fills the prepare column for cases that need the robot as it was placed.
void nothing(Robot&) {}

// Comparisons are tried at the limit as well as beyond it, since they are strict: armor 60 fails
// ARMOR> 60. The cases for X, D and H first put a wrong value into the variable, so they hold just
// when the robot's own state is copied over it before comparing. Opcodes between and after the
// named ones must fail instead of reading some variable.
const Case own_state_cases[] = {
    {"ARMOR> holds", {op::armor_above, 50}, [](Robot& r) { r.armor = 60; }, 2},
    {"ARMOR> is strict", {op::armor_above, 60}, [](Robot& r) { r.armor = 60; }, 0},
    {"ARMOR< from a variable", {op::armor_below, A}, [](Robot& r) { r.variable(1) = 101; }, 2},
    {"X< compares reals", {op::x_below, 500}, [](Robot& r) { r.x = 499.5; }, 2},
    {"X< is strict", {op::x_below, 500}, nothing, 0},
    {"Y<", {op::y_below, 501}, nothing, 2},
    {"X>", {op::x_above, 499}, nothing, 2},
    {"Y> compares reals", {op::y_above, 500}, [](Robot& r) { r.y = 500.25; }, 2},
    {"SPEED<", {op::speed_below, 10}, [](Robot& r) { r.speed = 9; }, 2},
    {"SPEED>", {op::speed_above, 10}, [](Robot& r) { r.speed = 10; }, 0},
    {"OVERBURN-ON", {op::overburn_on}, [](Robot& r) { r.overburn = true; }, 1},
    {"OVERBURN-ON off", {op::overburn_on}, nothing, 0},
    {"OVERBURN-OFF", {op::overburn_off}, nothing, 1},
    {"HEAT< signed", {op::heat_below, 0}, [](Robot& r) { r.heat = -3; }, 2},
    {"HEAT>", {op::heat_above, 300}, [](Robot& r) { r.heat = 301; }, 2},
    {"HIT undamaged", {op::hit}, nothing, 0},
    {"ATSPEED", {op::atspeed}, [](Robot& r) { r.speed = r.target_speed = 40; }, 1},
    {"ATSPEED accelerating", {op::atspeed}, [](Robot& r) { r.target_speed = 40; }, 0},
    {"ATHEAD", {op::athead}, nothing, 1},
    {"ATHEAD turning", {op::athead}, [](Robot& r) { r.target_heading = 10; }, 0},
    {"A= holds", {equal_of('A'), 5}, [](Robot& r) { r.variable(1) = 5; }, 2},
    {"Z= with Z", {equal_of('Z'), 10026}, [](Robot& r) { r.variable(26) = -9; }, 2},
    {"B< is signed", {below_of('B'), -1}, [](Robot& r) { r.variable(2) = -2; }, 2},
    {"B< fails", {below_of('B'), -2}, [](Robot& r) { r.variable(2) = -2; }, 0},
    {"C>", {above_of('C'), 7}, [](Robot& r) { r.variable(3) = 8; }, 2},
    {"X= reads the refreshed position",
     {equal_of('X'), 500},
     [](Robot& r) { r.variable(24) = 1; },
     2},
    {"D< reads the heading", {below_of('D'), 1}, [](Robot& r) { r.variable(4) = 5; }, 2},
    {"H> reads the heat",
     {above_of('H'), 10},
     [](Robot& r) {
         // The two disagree on purpose: 11 > 10 holds, while the stale -5 would not.
         r.heat = 11;
         r.variable(8) = -5;
     },
     2},
    {"200 names no variable", {op::variable_equal, 0}, nothing, 0},
    {"230 names no variable", {op::variable_below, 0}, nothing, 0},
    {"260 names no variable", {op::variable_above, 0}, nothing, 0},
    {"unused opcode 125", {op::last_named_condition + 1, 0}, nothing, 0},
    {"unused opcode 227", {equal_of('Z') + 1, 0}, nothing, 0},
    {"unused opcode 289", {op::last_condition, 0}, nothing, 0},
};

TEST_F(Conditions, OwnStateAndVariableComparisons) {
    for (const Case& c : own_state_cases) {
        // Placed anew for each case, so nothing carries over: "OVERBURN-ON off" expects 0 right
        // after a case that switched overburn on.
        fake::put_robot(g, 1, 500, 500);
        c.prepare(robot);
        EXPECT_EQ(evaluate(c.words), c.taken) << c.name;
    }
}

TEST_F(Conditions, RandomDrawsOneBit) {
    // The scripted draws come out in this order, and asked records the bound of each draw: two
    // entries of 2 mean one draw from two outcomes per evaluation.
    w.random.script({1, 0});
    EXPECT_EQ(evaluate({op::random}), 1);
    EXPECT_EQ(evaluate({op::random}), 0);
    EXPECT_EQ(w.random.asked, (std::vector<int>{2, 2}));
}

TEST_F(Conditions, HitHoldsOnceAfterEveryChangeOfArmor) {
    // HIT compares armor with hit_armor and then stores the current armor there. The first call
    // sees 92 as a change, the second finds both equal.
    robot.armor = 92;
    EXPECT_EQ(evaluate({op::hit}), 1);
    EXPECT_EQ(robot.hit_armor, 92);
    EXPECT_EQ(evaluate({op::hit}), 0);
}

TEST_F(Conditions, NumrobotsCountsTheLiveRobotsAndKeepsTheCount) {
    fake::put_robot(g, 2, 100, 100).armor = 0;
    fake::put_robot(g, 3, 900, 900);
    // A stale count, to show that the condition counts afresh: robots 1 and 3 have armor and robot
    // 2 has none, so 2 replaces the 6.
    g.alive_count = 6;
    EXPECT_EQ(evaluate({op::numrobots_equal, 2}), 2);
    EXPECT_EQ(g.alive_count, 2);
    EXPECT_EQ(evaluate({op::numrobots_above, 1}), 2);
    EXPECT_EQ(evaluate({op::numrobots_below, 2}), 0);
    g.robot(3).armor = 0;
    EXPECT_EQ(evaluate({op::numrobots_equal, 1}), 2);  // the last robot alive
}

TEST_F(Conditions, AFailedConditionStopsTheChainBeforeTheNextOnesSideEffects) {
    // IF ENEMY AND SCAN<300 MOVE 50; robot 1 faces up.
    const CodeLine line = fake::code_line({op::enemy, op::scan_below, 300, op::move, 50});
    robot.code[1] = line;
    robot.line_count = 1;
    fake::put_robot(g, 2, 500, 900);  // behind: not in the arc
    execute_statement(g, 1, 1, 1);
    // One tick is the cost of the ENEMY scan alone. Had SCAN< been evaluated too, there would be a
    // second tick.
    EXPECT_EQ(robot.delay_ticks, 1);
    EXPECT_EQ(robot.target_speed, 0);

    // Scans add to the delay, so it is cleared to count the second run by itself.
    robot.delay_ticks = 0;
    g.robot(2).y = 300;  // ahead, 200 away
    execute_statement(g, 1, 1, 1);
    // Both scans ran, one tick each; 200 is below 300, so the chain reaches MOVE.
    EXPECT_EQ(robot.delay_ticks, 2);
    EXPECT_EQ(robot.target_speed, 50);
}

// --- Scan geometry ---

TEST(ScanGeometry, BearingsOnTheAxesAndBetween) {
    Robot from;
    from.x = 500;
    from.y = 500;
    struct Case {
        double x, y, bearing;
    };
    // Bearings start at up, where y gets smaller, and grow clockwise from 0 towards a full turn.
    // So (400, 400), up and to the left, is 7/4 pi and not -pi/4, and a robot on the same spot
    // gets 0.
    const Case cases[] = {
        {500, 100, 0},          {900, 500, pi / 2},     {500, 900, pi},
        {100, 500, 3 * pi / 2}, {600, 400, pi / 4},     {600, 600, 3 * pi / 4},
        {400, 600, 5 * pi / 4}, {400, 400, 7 * pi / 4}, {500, 500, 0},
    };
    for (const Case& c : cases) {
        Robot to;
        to.x = c.x;
        to.y = c.y;
        EXPECT_NEAR(bearing(from, to), c.bearing, 1e-9) << c.x << "," << c.y;
    }
}

TEST(ScanGeometry, ArcReachesAcrossTheSeam) {
    const double deg = pi / 180;
    struct Case {
        double bearing, direction, arc;
        bool inside;
    };
    // The arc is the reach to each side of the direction, not its full width. From 355 degrees, a
    // bearing of 3 is 8 away across the seam and inside an arc of 10, while 6 is 11 away and
    // outside. An arc of 180 takes in the whole circle; one below zero takes in nothing, not even
    // what lies dead ahead.
    const Case cases[] = {
        {3 * deg, 355 * deg, 10 * deg, true},
        {6 * deg, 355 * deg, 10 * deg, false},
        {350 * deg, 5 * deg, 10 * deg, false},
        {356 * deg, 5 * deg, 10 * deg, true},
        {99.9 * deg, 90 * deg, 10 * deg, true},
        {101 * deg, 90 * deg, 10 * deg, false},
        {270 * deg, 0, 180 * deg, true},
        {180 * deg, 0, 180 * deg, true},
        {0, 0, -5 * deg, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(in_arc(c.bearing, c.direction, c.arc), c.inside)
            << c.bearing / deg << " around " << c.direction / deg;
    }
}

TEST(ScanGeometry, DirectionIsHeadingPlusShiftCorrectedOnce) {
    Robot r;
    r.heading = 350;
    r.shift = 20;
    // 350 + 20 = 370 loses one turn and becomes 10.
    EXPECT_NEAR(scan_direction(r), 10 * pi / 180, 1e-12);
    r.heading = 0;
    r.shift = 900;
    // One turn is taken off 900 and no more, which leaves 540, still above a full turn.
    EXPECT_NEAR(scan_direction(r), 540 * pi / 180, 1e-12);
}

// The heading and its target are set together, so the robot is not in the middle of a turn.
struct Scans : Conditions {
    // Robot 1 at (500, 500) faces right (90).
    void SetUp() override { robot.heading = robot.target_heading = 90; }
};

TEST_F(Scans, EnemyCountsLiveRobotsInTheArcWithinMissileRange) {
    fake::put_robot(g, 2, 500, 100);            // up: outside the arc
    fake::put_robot(g, 3, 620, 500).armor = 0;  // a wreck in the arc
    EXPECT_EQ(evaluate({op::enemy}), 0);
    // 5000 is the distance left by a scan that finds nothing. The scan costs its tick all the
    // same.
    EXPECT_EQ(robot.scan_distance, 5000.0);
    EXPECT_EQ(robot.delay_ticks, 1);

    // 10 down over 200 across is about 2.9 degrees off the direction, well inside the arc.
    fake::put_robot(g, 4, 700, 510);
    EXPECT_EQ(evaluate({op::enemy}), 1);
    EXPECT_NEAR(robot.scan_distance, std::sqrt(200.0 * 200 + 100), 1e-9);
}

TEST_F(Scans, EnemyLooksAlongTheDirectionCorrectedBelowZero) {
    // Heading 0 and shift -40 look along 320; a robot at bearing 335 is outside the arc of 10,
    // one at 320 inside it.
    robot.heading = 0;
    robot.shift = -40;
    struct Case {
        double bearing;
        int taken;
    };
    for (const Case& c : {Case{335, 0}, Case{320, 1}}) {
        const double a = c.bearing * pi / 180;
        // Sine moves x and minus cosine moves y, because a bearing of 0 points to smaller y.
        fake::put_robot(g, 2, 500 + 200 * std::sin(a), 500 - 200 * std::cos(a));
        EXPECT_EQ(evaluate({op::enemy}), c.taken) << c.bearing;
    }
}

// The scan decides from a cheaper bearing unless a robot lies on the arc's edge: it must agree
// with in_arc(bearing(...)) everywhere, also a few ulps either side of the edge, across the
// seam, with arcs of nothing, of more than half a turn and below zero.
TEST_F(Scans, EnemyDecidesAsTheExactBearingEvenOnTheArcsEdge) {
    // The fixed seed repeats the same places on every run of a build, so a failure can be
    // reproduced.
    std::mt19937_64 bits(36);
    std::uniform_real_distribution<double> place(100.0, 900.0);
    Robot& other = fake::put_robot(g, 2, 0, 0);
    // Places lie within a square of side 800, whose diagonal is about 1131, so 1500 leaves the arc
    // as the one thing that decides.
    robot.missile_range = 1500;  // every robot is within reach
    int edges = 0;
    for (int i = 0; i < 20000; ++i) {
        robot.x = place(bits);
        robot.y = place(bits);
        robot.heading = static_cast<std::int16_t>(bits() % 360);
        robot.shift = static_cast<double>(bits() % 720) - 360;
        // Drawn with an index below 8, which must follow the length of this list.
        const int arcs[] = {0, 1, 10, 45, 179, 180, 200, -5};
        robot.scan_arc = arcs[bits() % 8];
        const double direction = scan_direction(robot);
        const double arc = radians(robot.scan_arc);
        if (i % 2 == 0) {
            other.x = place(bits);
            other.y = place(bits);
        } else {  // on an edge of the arc, then a few ulps off it
            const double edge = direction + (bits() % 2 ? arc : -arc);
            const double reach = 50 + place(bits) / 10;
            // The bearing's quarter turns are of the arena's pi: aim again at what it says.
            double aim = edge;
            // Each round measures how far the resulting bearing misses the edge and corrects the
            // aim by that much. std::remainder brings the miss to within half a turn, so an edge
            // of 365 degrees and a bearing of 5 count as equal.
            for (int step = 0; step < 3; ++step) {
                other.x = robot.x + reach * std::sin(aim);
                other.y = robot.y - reach * std::cos(aim);
                const double off = std::remainder(edge - bearing(robot, other), 2 * pi);
                aim += off;
            }
            // k starts between -3 and 3 and moves towards 0, with one nextafter step in x per
            // round; a start of 0 leaves the robot where the aim put it.
            for (int k = static_cast<int>(bits() % 7) - 3; k != 0; k += k > 0 ? -1 : 1)
                other.x = std::nextafter(other.x, k > 0 ? 2000.0 : -2000.0);
        }
        const bool want = in_arc(bearing(robot, other), direction, arc);
        EXPECT_EQ(enemy_scan(g, 1), want ? 1 : 0)
            << std::hexfloat << robot.x << "," << robot.y << " to " << other.x << "," << other.y
            << " heading " << robot.heading << " shift " << robot.shift << " arc "
            << robot.scan_arc;
        robot.delay_ticks = 0;
        const double b = bearing(robot, other);
        // Counts robots within 1e-12 radians of either edge. The absolute value of arc lets the
        // negative arc count as well.
        if (std::abs(std::abs(std::remainder(b - direction, 2 * pi)) - std::abs(arc)) < 1e-12)
            ++edges;
    }
    // Without this, an aim that missed the edge would leave the comparison above passing on easy
    // places alone.
    EXPECT_GT(edges, 1000);  // the edge cases did reach the edge
}

TEST_F(Scans, EnemyBeyondMissileRangeIsFoundButDoesNotHold) {
    robot.x = 0;
    robot.y = 0;
    robot.heading = 135;
    robot.scan_arc = 1;
    fake::put_robot(g, 2, 1000, 1000);  // about 1414 away, along the diagonal
    robot.missile_range = 1000;
    // Missile range decides whether the condition holds, not what the scan finds: the distance is
    // stored even so.
    EXPECT_EQ(evaluate({op::enemy}), 0);
    EXPECT_NEAR(robot.scan_distance, std::sqrt(2.0) * 1000, 1e-9);
    // Now 700 on each axis, about 990 away and within 1000.
    robot.x = robot.y = 300;
    EXPECT_EQ(evaluate({op::enemy}), 1);
}

TEST_F(Scans, EnemyCountsARobotOnTheSameSpotAsBearingZero) {
    fake::put_robot(g, 2, 500, 500);
    EXPECT_EQ(evaluate({op::enemy}), 0);  // facing right: bearing 0 is outside
    robot.heading = 0;
    EXPECT_EQ(evaluate({op::enemy}), 1);
    EXPECT_EQ(robot.scan_distance, 0.0);
}

TEST_F(Scans, ArcScanComparesTheNearestLiveRobotInTheArc) {
    fake::put_robot(g, 2, 800, 500);
    fake::put_robot(g, 3, 1000, 500);
    struct Case {
        std::vector<int> words;
        int taken;
    };
    // The robot at 500 must not count, as 300 is nearer: 300 passes > 299 but fails < 300 and >
    // 500.
    const Case cases[] = {{{op::scan_below, 500}, 2},
                          {{op::scan_above, 500}, 0},
                          {{op::scan_above, 299}, 2},
                          {{op::scan_below, 300}, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(evaluate(c.words), c.taken) << c.words[0] << " " << c.words[1];
        EXPECT_EQ(robot.scan_distance, 300.0);
    }
    // Four evaluations at one tick each, whether they held or not.
    EXPECT_EQ(robot.delay_ticks, 4);
}

TEST_F(Scans, NothingInTheArcFailsEveryComparison) {
    fake::put_robot(g, 2, 100, 500);  // behind
    // The stored 5000 would pass both < 6000 and > 0, so these fail because nothing was found, not
    // by comparing.
    EXPECT_EQ(evaluate({op::scan_below, 6000}), 0);
    EXPECT_EQ(evaluate({op::scan_above, 0}), 0);
    EXPECT_EQ(robot.scan_distance, 5000.0);
}

TEST_F(Scans, RangeTestsLookEverywhereAndCountWrecks) {
    fake::put_robot(g, 2, 500, 450).armor = 0;  // a wreck 50 away, behind the arc
    fake::put_robot(g, 3, 500, 800);
    // Holds just because of the wreck at 50; the nearest live robot is 300 away. The comparison
    // and the stored distance thus come from different robots.
    EXPECT_EQ(evaluate({op::range_below, 100}), 2);
    EXPECT_EQ(robot.scan_distance, 300.0);  // the nearest live robot
    EXPECT_EQ(evaluate({op::range_above, 49}), 2);
    EXPECT_EQ(evaluate({op::range_above, 50}), 0);
    EXPECT_EQ(robot.delay_ticks, 3);
}

TEST_F(Scans, EnemyCountsARobotUpToMissileRangeInclusive) {
    struct Case {
        double range, distance;
        int taken;
    };
    // Robot 2 is moved for each case. At 300.5 it is out of a reach of 300, yet its distance is
    // still recorded.
    for (const Case& c :
         {Case{300, 300, 1}, Case{300, 300.5, 0}, Case{200, 250, 0}, Case{1000, 250, 1}}) {
        robot.missile_range = c.range;
        fake::put_robot(g, 2, 500 + c.distance, 500);
        EXPECT_EQ(evaluate({op::enemy}), c.taken) << c.range << " " << c.distance;
        EXPECT_EQ(robot.scan_distance, c.distance);
    }
}

TEST_F(Scans, ArcScansIgnoreWrecksAndMissileRange) {
    robot.missile_range = 100;
    fake::put_robot(g, 2, 550, 500).armor = 0;  // a wreck in the arc, 50 away
    fake::put_robot(g, 3, 800, 500);            // live, 300 away
    // The wreck at 50 would pass < 200, so the failure shows that it is skipped. The next line
    // holds at 300, three times the missile range.
    EXPECT_EQ(evaluate({op::scan_below, 200}), 0);
    EXPECT_EQ(evaluate({op::scan_below, 400}), 2);
    EXPECT_EQ(evaluate({op::scan_above, 100}), 2);
    EXPECT_EQ(robot.scan_distance, 300.0);
}

TEST_F(Scans, EveryScanStartsFromNothingFoundAndWrapsTheDelay) {
    // Only a wreck, in the arc and near: no scan finds anything, so SFIRE then fires at 1000.
    fake::put_robot(g, 2, 550, 500).armor = 0;
    for (const std::vector<int>& scan :
         {std::vector<int>{op::enemy}, std::vector<int>{op::range_below, 500},
          std::vector<int>{op::scan_below, 500}}) {
        robot.scan_distance = 40;
        // One tick more takes the delay from 255 round to 0.
        robot.delay_ticks = 255;
        // Frees the first missile slot, so that each round's SFIRE uses it again; the reload is
        // cleared below for the same reason.
        robot.missiles[1].active = 0.0;
        // The result is left aside: RANGE< may hold through the wreck, while the stored distance
        // still says nothing was found.
        evaluate(scan);
        EXPECT_EQ(robot.scan_distance, 5000.0) << scan[0];
        EXPECT_EQ(robot.delay_ticks, 0) << scan[0];
        robot.reload_ticks = 0;
        const CodeLine sfire = fake::code_line({op::sfire});
        perform_action(g, 1, sfire, 1);
        EXPECT_EQ(robot.missiles[1].range, 1000.0) << scan[0];
    }
}

TEST_F(Scans, ARobotOnTheSameSpotBlindsTheRangeTests) {
    fake::put_robot(g, 2, 500, 500).armor = 0;
    fake::put_robot(g, 3, 500, 520);
    // Taken as a distance, 0 would pass < 1000 and > -1 alike. Both fail, yet the live robot's 20
    // is still stored.
    EXPECT_EQ(evaluate({op::range_below, 1000}), 0);
    EXPECT_EQ(evaluate({op::range_above, -1}), 0);
    EXPECT_EQ(robot.scan_distance, 20.0);
}

}  // namespace
}  // namespace vx
