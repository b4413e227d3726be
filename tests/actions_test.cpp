/*
 * Checks what single statements and short programs do to a robot in a fake world. Most tests pass
 * one line to perform_action, while those about counters over time and launch rhythm go through
 * execution_phase; both then compare the robot's fields. Robot 1 usually stands at (500, 500),
 * where heading 0 points up, 90 right and 180 down, with y growing downward. Random draws are
 * scripted and their limits recorded, and the drawing tests compare a log of graphics and sound
 * calls.
 */
#include "exec/actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "exec/execute.h"
#include "fakes/fakes.h"
#include "fakes/recording_graphics.h"
#include "fakes/robots.h"
#include "lang/opcodes.h"
#include "physics/missiles.h"

namespace vx {
namespace {

// Operand words that stand for a variable: 10000 plus its number, so A is variable 1 and C
// variable 3.
constexpr int A = 10001, C = 10003;

struct Actions : ::testing::Test {
    // The world must be declared before the two references, which are bound to parts of it in
    // declaration order.
    fake::World w;
    Game& g = w.game;
    Robot& robot = fake::put_robot(g, 1, 500, 500, 90);
    // Keeps the actions from drawing, which the tests built on this fixture do not look at.
    void SetUp() override { g.settings.graphics_on = false; }

    // Performs one line for robot 1 at once, without execution_phase. A delay left by one call
    // therefore does not hold back the next, and delays from several calls add up where a test can
    // see them.
    void run(std::initializer_list<int> words) {
        const CodeLine line = fake::code_line(words);
        perform_action(g, 1, line, 1);
    }
};

// One action on a robot at (500, 500), heading 90, with `prepare` applied first.
struct Case {
    const char* name;
    // The first word is the opcode, or a negative variable number for an assignment: -1 assigns to
    // A and -26 to Z.
    std::vector<int> words;
    // Both members are plain function pointers, so the lambdas in the table cannot capture
    // anything and work on the robot they are given.
    void (*prepare)(Robot&);
    void (*check)(const Robot&);
};

void nothing(Robot&) {}

// The limits differ by action. SHIFT wraps the sum: 350 + 30 = 380 becomes 20, and 10 - 40 = -30
// becomes 330. SETSHIFT and ANGLE take 360 off once, so 1000 stays at 640 and 800 at 440. DELAY
// keeps a byte: 300 - 256 = 44, and 250 + 10 gives 4. TURN and ADD wrap at 16 bits, 32767 + 1
// being -32768. An assignment to variable 19 stores nothing, whereas ADD stores its 3 there,
// though variable_value still answers with the speed.
const Case simple_cases[] = {
    {"MOVE", {op::move, 50}, nothing, [](const Robot& r) { EXPECT_EQ(r.target_speed, 50); }},
    {"MOVE from a variable",
     {op::move, A},
     [](Robot& r) { r.variable(1) = 70; },
     [](const Robot& r) { EXPECT_EQ(r.target_speed, 70); }},
    {"MOVE unchecked",
     {op::move, -40},
     nothing,
     [](const Robot& r) { EXPECT_EQ(r.target_speed, -40); }},
    {"TURN adds unchecked",
     {op::turn, 300},
     nothing,
     [](const Robot& r) { EXPECT_EQ(r.target_heading, 390); }},
    {"TURN wraps in 16 bits",
     {op::turn, 1},
     [](Robot& r) { r.target_heading = 32767; },
     [](const Robot& r) { EXPECT_EQ(r.target_heading, -32768); }},
    {"HEAD", {op::head, -90}, nothing, [](const Robot& r) { EXPECT_EQ(r.target_heading, -90); }},
    {"STOPTURN",
     {op::stopturn},
     [](Robot& r) { r.target_heading = 200; },
     [](const Robot& r) { EXPECT_EQ(r.target_heading, 90); }},
    {"STOPACC",
     {op::stopacc},
     [](Robot& r) {
         // Speed and target differ, so the check shows that STOPACC copies the current speed into
         // the target.
         r.speed = 35;
         r.target_speed = 90;
     },
     [](const Robot& r) { EXPECT_EQ(r.target_speed, 35); }},
    {"BURN-ON", {op::burn_on}, nothing, [](const Robot& r) { EXPECT_TRUE(r.overburn); }},
    {"BURN-OFF",
     {op::burn_off},
     [](Robot& r) { r.overburn = true; },
     [](const Robot& r) { EXPECT_FALSE(r.overburn); }},
    {"KEEPSHIFT-ON",
     {op::keepshift_on},
     nothing,
     [](const Robot& r) { EXPECT_TRUE(r.keep_shift); }},
    {"KEEPSHIFT-OFF",
     {op::keepshift_off},
     [](Robot& r) { r.keep_shift = true; },
     [](const Robot& r) { EXPECT_FALSE(r.keep_shift); }},
    {"SHIFT across 360",
     {op::shift, 30},
     [](Robot& r) { r.shift = 350; },
     [](const Robot& r) { EXPECT_EQ(r.shift, 20.0); }},
    {"SHIFT below 0",
     {op::shift, -40},
     [](Robot& r) { r.shift = 10; },
     [](const Robot& r) { EXPECT_EQ(r.shift, 330.0); }},
    {"SETSHIFT corrects once",
     {op::setshift, 1000},
     nothing,
     [](const Robot& r) { EXPECT_EQ(r.shift, 640.0); }},
    {"RANGE above 1000",
     {op::range, 1500},
     nothing,
     [](const Robot& r) { EXPECT_EQ(r.missile_range, 1000.0); }},
    {"RANGE below 0",
     {op::range, -3},
     nothing,
     [](const Robot& r) { EXPECT_EQ(r.missile_range, 0.0); }},
    {"RANGE", {op::range, 300}, nothing, [](const Robot& r) { EXPECT_EQ(r.missile_range, 300.0); }},
    {"ANGLE above 360",
     {op::angle, 400},
     nothing,
     [](const Robot& r) { EXPECT_EQ(r.scan_arc, 40.0); }},
    {"ANGLE below 0",
     {op::angle, -10},
     nothing,
     [](const Robot& r) { EXPECT_EQ(r.scan_arc, 350.0); }},
    {"ANGLE 360 is no arc",
     {op::angle, 360},
     nothing,
     [](const Robot& r) { EXPECT_EQ(r.scan_arc, 0.0); }},
    {"ANGLE corrects once",
     {op::angle, 800},
     nothing,
     [](const Robot& r) { EXPECT_EQ(r.scan_arc, 440.0); }},
    {"DELAY wraps at 256",
     {op::delay, 300},
     nothing,
     [](const Robot& r) { EXPECT_EQ(r.delay_ticks, 44); }},
    {"DELAY adds",
     {op::delay, 10},
     [](Robot& r) { r.delay_ticks = 250; },
     [](const Robot& r) { EXPECT_EQ(r.delay_ticks, 4); }},
    {"DELAY 0", {op::delay, 0}, nothing, [](const Robot& r) { EXPECT_EQ(r.delay_ticks, 0); }},
    {"DELAY negative",
     {op::delay, -5},
     nothing,
     [](const Robot& r) { EXPECT_EQ(r.delay_ticks, 0); }},
    {"assignment", {-1, -20}, nothing, [](const Robot& r) { EXPECT_EQ(r.variable(1), -20); }},
    {"assignment to Z from a variable",
     {-26, C},
     [](Robot& r) { r.variable(3) = 8; },
     [](const Robot& r) { EXPECT_EQ(r.variable(26), 8); }},
    {"assignment to a system variable",
     {-19, 5},
     nothing,
     [](const Robot& r) { EXPECT_EQ(r.variable(19), 0); }},
    {"ADD wraps",
     {op::add, 'A', 32767, 1},
     nothing,
     [](const Robot& r) { EXPECT_EQ(r.variable(1), -32768); }},
    {"SUBTRACT",
     {op::subtract, 'B', 5, C},
     [](Robot& r) { r.variable(3) = 12; },
     [](const Robot& r) { EXPECT_EQ(r.variable(2), -7); }},
    {"ADD into Z",
     {op::add, 'Z', 2, 3},
     nothing,
     [](const Robot& r) { EXPECT_EQ(r.variable(26), 5); }},
    {"SUBTRACT into Z",
     {op::subtract, 'Z', 2, 3},
     nothing,
     [](const Robot& r) { EXPECT_EQ(r.variable(26), -1); }},
    {"ADD into a system variable stores until the next refresh",
     {op::add, 'S', 1, 2},
     nothing,
     [](const Robot& r) { EXPECT_EQ(r.variable(19), 3); }},
    {"ADD into a system variable is never read back",
     {op::add, 'S', 1, 2},
     nothing,
     [](const Robot& r) { EXPECT_EQ(variable_value(r, 19), r.speed); }},
    {"RESET",
     {op::reset},
     [](Robot& r) {
         // None of these is the value expected after RESET, so a field that RESET left alone would
         // fail.
         r.scan_arc = 50;
         r.program_counter = 7;
         r.variable(1) = 3;
     },
     [](const Robot& r) {
         // The scan arc goes back to 10, not to 0 like the counter and the variable.
         EXPECT_EQ(r.scan_arc, 10.0);
         EXPECT_EQ(r.program_counter, 0);
         EXPECT_EQ(r.variable(1), 0);
     }},
};

TEST_F(Actions, EachActionSetsItsField) {
    for (const Case& c : simple_cases) {
        // Puts a fresh robot in the same slot, so that no case sees what an earlier one left; the
        // fixture's reference still names it.
        fake::put_robot(g, 1, 500, 500, 90);
        c.prepare(robot);
        const CodeLine line = fake::code_line(c.words);
        perform_action(g, 1, line, 1);
        // The checks sit in the table, so the trace is what tells which case a failure belongs to.
        SCOPED_TRACE(c.name);
        c.check(robot);
    }
}

TEST_F(Actions, RandspinDrawsAHeading) {
    // The scripted draw must arrive unchanged as the heading, and the action must have asked with
    // a limit of 360.
    w.random.script({123});
    run({op::randspin});
    EXPECT_EQ(robot.target_heading, 123);
    EXPECT_EQ(w.random.asked, std::vector<int>{360});
}

TEST_F(Actions, WordsThatNameNoActionDoNothing) {
    // 1 + 2 = 3 and 1 - 2 = -1, so a sum or difference stored by mistake would differ from 4.
    robot.variables.fill(4);
    operand_value(g, 1, 0);  // ADD and SUBTRACT refresh the system variables
    // Copied after the refresh; taken earlier, it would still hold 4 in the system variables and
    // the comparison would fail on them.
    const Robot before = robot;
    for (int opcode : {0, 27, 99, 999, -27, -32768})
        run({opcode, 5, 6, 7});
    // '@' and '[' are the characters just before 'A' and just after 'Z', the nearest ones that
    // name no variable.
    run({op::add, '@', 1, 2});
    run({op::subtract, '[', 1, 2});
    run({op::add, 0, 1, 2});
    EXPECT_EQ(robot.variables, before.variables);
    EXPECT_EQ(robot.target_speed, before.target_speed);
    EXPECT_EQ(robot.target_heading, before.target_heading);
    EXPECT_EQ(robot.delay_ticks, 0);
    EXPECT_EQ(robot.heat, 0);
}

// --- Flow of control ---

TEST_F(Actions, GotoContinuesAfterTheFirstMatchingLabel) {
    fake::load_program(g, 1, {{op::move, 1}, {1003}, {1004}, {1003}});
    struct Jump {
        int label;
        int counter;
    };
    // Not found leaves the counter; a negative label finds a statement line with word 1 = 1.
    const Jump jumps[] = {{3, 2}, {4, 3}, {7, 5}, {-999, 1}};
    for (const Jump& j : jumps) {
        // No label leads to 5, so finding 5 afterwards shows that the missing label 7 changed
        // nothing.
        robot.program_counter = 5;
        run({op::goto_, j.label});
        EXPECT_EQ(robot.program_counter, j.counter) << j.label;
    }
}

TEST_F(Actions, GosubAndReturnComeBackAfterTheCall) {
    // Line 7 calls label 3 (line 2); line 4 returns.
    fake::load_program(g, 1,
                       {{op::burn_off},
                        {1003},
                        {op::add, 'A', A, 1},
                        {op::return_},
                        {op::burn_off},
                        {op::burn_off},
                        {op::gosub, 3},
                        {op::move, 60}});
    // One line for each execution_phase lets the counter be checked after every statement.
    g.settings.lines_per_tick = 1;
    robot.program_counter = 6;
    const int counters[] = {2, 3, 7, 8};
    for (int expected : counters) {
        execution_phase(g, 1);
        EXPECT_EQ(robot.program_counter, expected);
    }
    EXPECT_EQ(robot.variable(1), 1);
    EXPECT_EQ(robot.target_speed, 60);
    EXPECT_EQ(robot.return_depth, 0);
    // RETURN also clears the entry it used.
    EXPECT_EQ(robot.return_stack[1], 0);
}

TEST_F(Actions, GosubWithAFullStackAndReturnWithAnEmptyOneDoNothing) {
    fake::load_program(g, 1, {{1003}, {op::move, 1}});
    // 20 calls are the most the stack holds. Label 3 does exist in the program, so the depth alone
    // stops this call.
    robot.return_depth = 20;
    robot.program_counter = 2;
    run({op::gosub, 3});
    EXPECT_EQ(robot.return_depth, 20);
    EXPECT_EQ(robot.program_counter, 2);

    robot.return_depth = 0;
    run({op::return_});
    EXPECT_EQ(robot.return_depth, 0);
    EXPECT_EQ(robot.program_counter, 2);

    run({op::gosub, 9});  // no such label: no push
    EXPECT_EQ(robot.return_depth, 0);
}

TEST_F(Actions, GosubAtDepthNineteenIsTheTwentiethCall) {
    fake::load_program(g, 1, {{1003}, {op::move, 1}});
    robot.return_depth = 19;
    robot.program_counter = 2;
    run({op::gosub, 3});
    EXPECT_EQ(robot.return_depth, 20);
    // Entries count from 1, so the twentieth call fills entry 20, here with the counter 2 from
    // before the jump.
    EXPECT_EQ(robot.return_stack[20], 2);
    EXPECT_EQ(robot.program_counter, 1);
}

TEST_F(Actions, JumpsFindTheFirstLabelByOperandValueWithA16BitMarker) {
    // Label 3 twice; line 5 carries the marker of label 32000 (33000 wrapped to 16 bits).
    fake::load_program(g, 1, {{op::move, 1}, {1003}, {op::move, 2}, {1003}, {-32536}});
    struct Jump {
        const char* name;
        std::vector<int> words;
        int a;
        int counter;
    };
    const Jump jumps[] = {
        {"GOTO A", {op::goto_, A}, 3, 2},
        {"GOSUB A", {op::gosub, A}, 3, 2},
        {"GOSUB takes the first of two", {op::gosub, 3}, 0, 2},
        {"GOTO wraps the marker", {op::goto_, 32000}, 0, 5},
        {"GOSUB wraps the marker", {op::gosub, A}, 32000, 5},
    };
    for (const Jump& j : jumps) {
        robot.program_counter = 1;
        // An empty stack for each jump makes entry 1 the place where a GOSUB must store its
        // counter.
        robot.return_depth = 0;
        robot.variable(1) = static_cast<std::int16_t>(j.a);
        const CodeLine line = fake::code_line(j.words);
        perform_action(g, 1, line, 1);
        EXPECT_EQ(robot.program_counter, j.counter) << j.name;
        if (j.words[0] == op::gosub) {
            EXPECT_EQ(robot.return_depth, 1) << j.name;
            EXPECT_EQ(robot.return_stack[1], 1) << j.name;
        }
    }
}

// --- Missiles ---

TEST_F(Actions, FireLaunchesHalfAStepAheadAlongTheTurret) {
    robot.missile_range = 700;
    run({op::fire});
    const Missile& m = robot.missiles[1];
    EXPECT_EQ(m.active, 1.0);
    // A missile flies 13 units a step and starts half a step out: 500 + 6.5. FIRE has no operand,
    // so its range is the robot's missile_range.
    EXPECT_NEAR(m.x, 506.5, 1e-9);
    EXPECT_NEAR(m.y, 500.0, 1e-9);
    EXPECT_NEAR(m.dx, 13.0, 1e-9);
    EXPECT_NEAR(m.dy, 0.0, 1e-9);
    EXPECT_EQ(m.range, 700.0);
    EXPECT_EQ(m.travelled, 0.0);
    EXPECT_EQ(robot.heat, 20);
    EXPECT_EQ(robot.reload_ticks, 3);
    EXPECT_EQ(robot.delay_ticks, 1);
}

TEST_F(Actions, LaunchUsesTheTurretAndTheFirstFreeSlot) {
    robot.shift = 90;  // heading 90 + 90: straight down
    // Slot 1 is taken, so the missile has to appear in slot 2.
    robot.missiles[1].active = 1.0;
    run({op::shoot, 50});
    const Missile& m = robot.missiles[2];
    EXPECT_EQ(m.active, 1.0);
    EXPECT_NEAR(m.dy, 13.0, 1e-9);
    EXPECT_NEAR(m.y, 506.5, 1e-9);
    EXPECT_EQ(m.range, 50.0);
}

TEST_F(Actions, LaunchWhileReloadingDoesNothingAtAll) {
    // One tick of reloading left is enough to block all three launches, and a blocked launch adds
    // neither delay nor heat.
    robot.reload_ticks = 1;
    for (int opcode : {op::fire, op::shoot, op::sfire})
        run({opcode, 40});
    EXPECT_EQ(robot.delay_ticks, 0);
    EXPECT_EQ(robot.heat, 0);
    EXPECT_EQ(robot.missiles[1].active, 0.0);
    // 5000 is what a newly put robot has; a clamp made before the reload test would have left
    // 1000.
    EXPECT_EQ(robot.scan_distance, 5000.0);  // SFIRE's clamp comes after the reload test
}

// SHOOT takes its operand before it looks at the reload; while reloading it launches nothing,
// and a program that stored numbers in the system variables still reads its own state in them.
// SHOOT reads its operand before it looks at the reload, and every read refreshes the stored
// words of D, S, H, X and Y (which traces show): so they hold the robot's state after a SHOOT
// that launches nothing.
TEST_F(Actions, ShootWhileReloadingLaunchesNothingAndStillRefreshesTheSystemVariables) {
    robot.reload_ticks = 1;
    robot.speed = 35;
    robot.heat = 12;
    // The state each system variable must show. None of the values is 777, so a word that was not
    // refreshed fails.
    const std::pair<char, int> seen[] = {{'D', 90}, {'S', 35}, {'H', 12}, {'X', 500}, {'Y', 500}};
    // The stored words are stale, as at the start of a turn after the robot moved.
    for (const auto& [letter, value] : seen)
        robot.variable(letter_position(letter)) = 777;
    robot.system_variables_current = false;
    run({op::shoot, 50});
    for (const auto& [letter, value] : seen)
        EXPECT_EQ(robot.variable(letter_position(letter)), value) << letter;
    EXPECT_EQ(robot.missiles[1].active, 0.0);
    EXPECT_EQ(robot.delay_ticks, 0);
    // Still the 12 set above: without a launch no heat is added.
    EXPECT_EQ(robot.heat, 12);
}

TEST_F(Actions, LaunchWithNoFreeSlotCostsOnlyTheDelay) {
    // With 0 no slot may be used at all; with 2 both are allowed and both are filled.
    for (int slots : {0, 2}) {
        fake::put_robot(g, 1, 500, 500, 90);
        g.settings.max_missiles = static_cast<std::int16_t>(slots);
        for (int j = 1; j <= slots; ++j)
            robot.missiles[static_cast<std::size_t>(j)].active = 1.0;
        // Below the lower limit of 20, so the clamp by SFIRE can be seen even though nothing is
        // launched.
        robot.scan_distance = 7;
        run({op::fire});
        run({op::sfire});
        EXPECT_EQ(robot.scan_distance, 20.0) << slots;  // clamped all the same
        // 1 from FIRE and 3 from SFIRE.
        EXPECT_EQ(robot.delay_ticks, 4) << slots;
        EXPECT_EQ(robot.heat, 0);
        EXPECT_EQ(robot.reload_ticks, 0);
        // The slot just past the limit is free but must stay unused.
        EXPECT_EQ(robot.missiles[static_cast<std::size_t>(slots) + 1].active, 0.0);
    }
}

TEST_F(Actions, SfireRangeIsTheClampedScanFinding) {
    struct Case {
        double scan_distance;
        double range;
    };
    // One distance above the limits, one below and one between them: 5000 becomes 1000, 7 becomes
    // 20, and 345.5 is kept with its fraction.
    for (const Case& c : {Case{5000, 1000}, Case{7, 20}, Case{345.5, 345.5}}) {
        // Also clears the reload of the previous launch, which would block this one.
        fake::put_robot(g, 1, 500, 500, 90);
        robot.scan_distance = c.scan_distance;
        run({op::sfire});
        EXPECT_EQ(robot.missiles[1].range, c.range);
        // The clamped value is written back to the robot as well as given to the missile.
        EXPECT_EQ(robot.scan_distance, c.range);
        EXPECT_EQ(robot.delay_ticks, 3);
        EXPECT_EQ(robot.reload_ticks, 4);
    }
}

TEST_F(Actions, ShootBelowOneStepBurstsOnTheFirstFlightStep) {
    // Both ranges are shorter than one step of 13, and the negative one is stored as it is.
    for (int v : {-5, 12}) {
        fake::put_robot(g, 1, 500, 500, 90);
        run({op::shoot, v});
        Missile& m = robot.missiles[1];
        EXPECT_EQ(m.range, static_cast<double>(v));
        advance_missile(g, 1, 1);
        EXPECT_EQ(m.active, 0.0) << v;
        // The burst comes after a whole step, not at the range: 506.5 + 13 = 519.5.
        EXPECT_NEAR(m.x, 519.5, 1e-9) << v;
    }
}

// Ticks (1-based) in which a program of one repeated launch statement launches, with every
// missile taken out of the air after each tick.
std::vector<int> launch_ticks(int opcode) {
    fake::World w;
    w.game.settings.graphics_on = false;
    Robot& robot = fake::put_robot(w.game, 1, 500, 500);
    // A program of one line starts over after it, so the launch is tried again whenever the robot
    // may act.
    fake::load_program(w.game, 1, {{opcode}});
    std::vector<int> ticks;
    // Nine ticks hold three launches at either rhythm.
    for (int tick = 1; tick <= 9; ++tick) {
        execution_phase(w.game, 1);
        if (robot.missiles[1].active > 0.0) ticks.push_back(tick);
        // Frees slot 1, so the next launch lands there again and the test above does not count the
        // old missile twice.
        robot.missiles[1].active = 0.0;
    }
    return ticks;
}

TEST(LaunchRhythm, FireEveryThirdTickSfireEveryFourth) {
    // The gaps equal the reload each launch sets: 3 ticks after FIRE, 4 after SFIRE.
    EXPECT_EQ(launch_ticks(op::fire), (std::vector<int>{1, 4, 7}));
    EXPECT_EQ(launch_ticks(op::sfire), (std::vector<int>{1, 5, 9}));
}

TEST_F(Actions, FireTwiceInOneTickLaunchesOnce) {
    fake::load_program(g, 1, {{op::fire}, {op::fire}});
    execution_phase(g, 1);
    EXPECT_EQ(robot.missiles[1].active, 1.0);
    // A second launch would have taken slot 2, as slot 1 is still in the air.
    EXPECT_EQ(robot.missiles[2].active, 0.0);
    EXPECT_EQ(robot.delay_ticks, 1);
}

// --- Laser and self-destruction ---

TEST_F(Actions, LaserHeatDelayAndOverburnDraw) {
    // The laser does not wait for the missiles' reload: it fires while 2 ticks are left and leaves
    // them as they are.
    robot.reload_ticks = 2;
    w.random.script({5});
    run({op::lfire});
    // 35 plus the scripted draw of 5, which was asked with a limit of 6.
    EXPECT_EQ(robot.heat, 40);
    EXPECT_EQ(robot.delay_ticks, 1);
    EXPECT_EQ(robot.reload_ticks, 2);
    EXPECT_EQ(w.random.asked, std::vector<int>{6});

    // Heat adds up, so it is cleared to show the second shot alone.
    robot.heat = 0;
    robot.overburn = true;
    w.random.asked.clear();
    w.random.script({0, 10});
    run({op::lfire});
    // Overburn adds 9 and a second draw, asked with a limit of 11: 35 + 0 + 9 + 10 = 54.
    EXPECT_EQ(robot.heat, 35 + 9 + 10);
    EXPECT_EQ(w.random.asked, (std::vector<int>{6, 11}));
}

TEST_F(Actions, LaserStopsAtTheNearestRobotInTheBeam) {
    // Heading 90: the beam runs right. Robot 3 stands 100 ahead, robot 2 farther and 8 off the
    // beam, robot 4 is a wreck nearer still.
    fake::put_robot(g, 2, 700, 508);
    fake::put_robot(g, 3, 600, 500);
    // Armor 0 makes it a wreck, which must not stop the beam although it is the nearest.
    fake::put_robot(g, 4, 550, 500).armor = 0;
    run({op::lfire});
    EXPECT_EQ(g.robot(3).armor, 75);  // blast centred on it
    // Unharmed, being about 100 units from the blast at robot 3.
    EXPECT_EQ(g.robot(2).armor, 100);
    EXPECT_EQ(robot.armor, 100);
}

TEST_F(Actions, LaserWithNothingInTheBeamExplodesAtFullReach) {
    // With heading 90 the beam ends at (800, 500).
    robot.missile_range = 300;
    // 15 units beside the end point, outside the beam's width.
    fake::put_robot(g, 2, 800, 515);
    run({op::lfire});
    // The blast reaches farther than the beam is wide: at 15 units it still costs 2, against 25 at
    // its centre.
    EXPECT_EQ(g.robot(2).armor, 98);
}

TEST_F(Actions, LaserBeamAlongTheTurretTenUnitsWideWithinItsReach) {
    // Robot 1 at (500, 500) heading 0; one other robot, live. The damage tells where the beam
    // exploded: 25 when it stopped at the robot, less by the blast's bands otherwise.
    struct Case {
        const char* name;
        // `range` becomes the robot's missile_range, which is the laser's reach.
        double shift, range;
        double x, y;  // of robot 2
        int armor;
    };
    // With shift 0 the beam runs up from y 500. A robot at 505 is 5 away, so it is measured
    // against the beam point at 495, exactly 10 off; at 505.1 the point is 494.9 and the gap 10.2,
    // a miss. A reach of 300 ends at y 200, 10 short of the robot at 190.
    const Case cases[] = {
        {"along heading + shift", 90, 1000, 600, 500, 75},
        {"not along the heading alone", 90, 1000, 500, 400, 100},
        // Behind at 5: the beam point at its distance is 10 away, just inside the beam.
        {"exactly 10 from the beam", 0, 1000, 500, 505, 98},
        {"just outside the beam", 0, 1000, 500, 505.1, 100},
        // Beyond the reach the robot does not stop the beam, which explodes 10 short of it.
        {"beyond the reach", 0, 300, 500, 190, 98},
    };
    for (const Case& c : cases) {
        // Restores the shooter for each case before its shift and reach are set.
        fake::put_robot(g, 1, 500, 500, 0);
        robot.shift = c.shift;
        robot.missile_range = c.range;
        fake::put_robot(g, 2, c.x, c.y);
        run({op::lfire});
        EXPECT_EQ(g.robot(2).armor, c.armor) << c.name;
    }
}

TEST(LaserDrawing, BeamToneBlastThenTheBeamIsErased) {
    fake::RecordingWorld w;
    Robot& robot = fake::put_robot(w.game, 1, 500, 500, 180);
    robot.missile_range = 100;
    const CodeLine line = fake::code_line({op::lfire});
    perform_action(w.game, 1, line, 1);
    // The whole log is compared, so order counts as much as content. The reach of 100 shows as 45
    // pixels, from y 240 down to 285. Drawing again in color 0 erases, first the circles of the
    // blast and, after the second tone and its delay, the beam.
    const fake::EventLog expected{"color 9",
                                  "line 240 240 240 285",
                                  "sound 1000",
                                  "color 2",
                                  "circle 240 285 3",
                                  "circle 240 285 6",
                                  "circle 240 285 10",
                                  "circle 240 285 13",
                                  "sound 40",
                                  "delay 4",
                                  "color 0",
                                  "nosound",
                                  "circle 240 285 3",
                                  "circle 240 285 6",
                                  "circle 240 285 10",
                                  "circle 240 285 13",
                                  "sound 1000",
                                  "delay 3",
                                  "nosound",
                                  "color 0",
                                  "line 240 240 240 285"};
    EXPECT_EQ(w.log, expected);
}

TEST(LaserDrawing, SilentWithSoundOffAndAbsentWithGraphicsOff) {
    fake::RecordingWorld w;
    w.game.settings.sound_on = false;
    fake::put_robot(w.game, 1, 500, 500, 180);
    const CodeLine line = fake::code_line({op::lfire});
    perform_action(w.game, 1, line, 1);
    // The pause stays with sound off, so the beam is visible for as long as before.
    EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "delay 3"), 1);
    EXPECT_EQ(
        std::count_if(w.log.begin(), w.log.end(),
                      [](const std::string& e) { return e.find("sound") != std::string::npos; }),
        0);
    // Empties the log, so that what follows sees the second shot alone.
    w.log.clear();
    w.game.settings.graphics_on = false;
    perform_action(w.game, 1, line, 1);
    // Without graphics not even the delays remain.
    EXPECT_TRUE(w.log.empty());
}

TEST_F(Actions, DestructDestroysTheRobotWithItsExplosion) {
    // 3 units away is still within the innermost part of the blast, which costs the full 25.
    fake::put_robot(g, 2, 503, 500);
    run({op::destruct});
    // The robot's own armor goes to 0 whatever the blast would have cost it.
    EXPECT_EQ(robot.armor, 0);
    EXPECT_EQ(g.robot(2).armor, 75);
}

}  // namespace
}  // namespace vx
