#include "exec/execute.h"

#include <gtest/gtest.h>

#include "fakes/fakes.h"
#include "fakes/robots.h"
#include "lang/opcodes.h"

namespace vx {
namespace {

constexpr int A = 10001, B = 10002, C = 10003;

struct Scheduler : ::testing::Test {
    fake::World w;
    Game& g = w.game;
    Robot& robot = fake::put_robot(g, 1, 500, 500);
    void SetUp() override { g.settings.graphics_on = false; }
};

TEST_F(Scheduler, HeatLimitIsFourHundred) {
    for (int heat : {400, 401}) {
        fake::load_program(g, 1, {{op::move, 50}});
        robot.target_speed = 0;
        robot.heat = static_cast<std::int16_t>(heat);
        execution_phase(g, 1);
        EXPECT_EQ(robot.target_speed, heat == 400 ? 50 : 0) << heat;
        EXPECT_EQ(robot.delay_ticks, 0);
    }
}

TEST_F(Scheduler, DelaySitsOutWholeTicksWhileReloadCountsOn) {
    fake::load_program(g, 1, {{op::add, 'A', A, 1}});
    g.settings.lines_per_tick = 1;
    robot.delay_ticks = 3;
    robot.reload_ticks = 5;
    for (int tick = 1; tick <= 3; ++tick)
        execution_phase(g, 1);
    EXPECT_EQ(robot.variable(1), 0);
    EXPECT_EQ(robot.delay_ticks, 0);
    EXPECT_EQ(robot.reload_ticks, 2);
    execution_phase(g, 1);
    EXPECT_EQ(robot.variable(1), 1);
    EXPECT_EQ(robot.reload_ticks, 1);
}

TEST_F(Scheduler, ReloadAndDelayCountDownWhileTooHot) {
    robot.heat = 450;
    robot.reload_ticks = 2;
    robot.delay_ticks = 2;
    execution_phase(g, 1);
    EXPECT_EQ(robot.reload_ticks, 1);
    EXPECT_EQ(robot.delay_ticks, 1);
}

TEST_F(Scheduler, RoundsWrapFromTheLastLineToTheFirst) {
    fake::load_program(g, 1, {{op::add, 'A', A, 1}, {op::add, 'B', B, 1}, {op::add, 'C', C, 1}});
    struct Expected {
        int a, b, c, counter;
    };
    const Expected ticks[] = {{1, 1, 0, 2}, {2, 1, 1, 1}, {2, 2, 2, 3}};
    for (const Expected& e : ticks) {
        execution_phase(g, 1);
        EXPECT_EQ(robot.variable(1), e.a);
        EXPECT_EQ(robot.variable(2), e.b);
        EXPECT_EQ(robot.variable(3), e.c);
        EXPECT_EQ(robot.program_counter, e.counter);
    }
}

TEST_F(Scheduler, LabelLinesCostNoRound) {
    fake::load_program(g, 1, {{op::move, 30}, {1005}, {op::fire}});
    execution_phase(g, 1);
    EXPECT_EQ(robot.target_speed, 30);
    EXPECT_EQ(robot.missiles[1].active, 1.0);
    EXPECT_EQ(robot.program_counter, 3);
}

TEST_F(Scheduler, ProgramOfOnlyLabelsRunsNothingAndMovesOnALinePerRound) {
    fake::load_program(g, 1, {{1001}, {1002}, {1003}});
    g.settings.lines_per_tick = 1;
    const Robot before = robot;
    execution_phase(g, 1);
    EXPECT_EQ(robot.program_counter, 1);
    execution_phase(g, 1);
    EXPECT_EQ(robot.program_counter, 2);
    EXPECT_EQ(robot.variables, before.variables);
}

TEST_F(Scheduler, EmptyProgramSelectsLineOneAndDoesNothing) {
    robot.line_count = 0;
    execution_phase(g, 1);
    EXPECT_EQ(robot.program_counter, 1);
    EXPECT_EQ(robot.delay_ticks, 0);
}

TEST_F(Scheduler, RoundsGoOnAfterDelayOrHeatInTheSameTick) {
    fake::load_program(g, 1, {{op::delay, 5}, {op::move, 40}});
    execution_phase(g, 1);
    EXPECT_EQ(robot.delay_ticks, 5);
    EXPECT_EQ(robot.target_speed, 40);

    // FIRE takes the heat from 390 past 400; the second round runs all the same.
    fake::put_robot(g, 1, 500, 500);
    fake::load_program(g, 1, {{op::fire}, {op::move, 40}});
    robot.heat = 390;
    execution_phase(g, 1);
    EXPECT_EQ(robot.heat, 410);
    EXPECT_EQ(robot.target_speed, 40);
}

TEST_F(Scheduler, ResetInTheFirstRoundRunsLineOneInTheSecond) {
    fake::load_program(g, 1, {{op::add, 'A', A, 1}, {op::reset}});
    robot.program_counter = 1;
    robot.variable(1) = 9;
    execution_phase(g, 1);
    EXPECT_EQ(robot.variable(1), 1);
    EXPECT_EQ(robot.program_counter, 1);
}

TEST_F(Scheduler, ConditionsRunTheActionOnlyWhenAllHold) {
    // IF ARMOR>50 AND ARMOR<A MOVE 70
    const CodeLine line = fake::code_line({op::armor_above, 50, op::armor_below, A, op::move, 70});
    robot.code[1] = line;
    robot.line_count = 1;
    for (int a : {100, 101}) {
        robot.target_speed = 0;
        robot.variable(1) = static_cast<std::int16_t>(a);
        execute_statement(g, 1, 1, 1);
        EXPECT_EQ(robot.target_speed, a == 101 ? 70 : 0) << a;
    }
}

TEST_F(Scheduler, StatementNeverReadsPastTheLine) {
    struct Case {
        const char* name;
        CodeLine line;
        int target_speed;
    };
    // OVERBURN-OFF holds for this robot; ARMOR> 0 holds too.
    constexpr int off = op::overburn_off;
    const Case cases[] = {
        {"conditions fill the line",
         fake::code_line({op::armor_above, 0, op::armor_above, 0, op::armor_above, 0,
                          op::armor_above, 0, op::armor_above, 0, op::armor_above, 0}),
         9},
        {"action's operand past the end reads 0",
         fake::code_line({off, off, off, off, off, off, off, off, off, off, off, op::move}), 0},
        {"operand of the last condition past the end",
         fake::code_line({off, off, off, off, off, off, off, off, off, off, off, op::armor_above}),
         9},
        {"condition chain ending in a zero word", fake::code_line({off, off}), 9},
    };
    for (const Case& c : cases) {
        robot.code[1] = c.line;
        robot.line_count = 1;
        robot.target_speed = 9;
        execute_statement(g, 1, 1, 1);
        EXPECT_EQ(robot.target_speed, c.target_speed) << c.name;
    }
}

TEST(OperandValue, LiteralsAndVariables) {
    fake::World w;
    Robot& robot = fake::put_robot(w.game, 1, 300, 400);
    robot.variable(1) = 11;
    robot.variable(26) = -26;
    struct Case {
        int word;
        int value;
    };
    const Case cases[] = {{10000, 10000}, {10001, 11},    {-5, -5},       {0, 0},
                          {10026, -26},   {10027, 10027}, {32767, 32767}, {-32768, -32768}};
    for (const Case& c : cases) {
        EXPECT_EQ(operand_value(w.game, 1, static_cast<std::int16_t>(c.word)), c.value) << c.word;
    }
}

TEST(OperandValue, RefreshesSystemVariablesOnEveryCall) {
    fake::World w;
    Robot& robot = fake::put_robot(w.game, 1, 499.5, 499.49, 270);
    robot.speed = 35;
    robot.heat = -3;
    for (char letter : {'D', 'S', 'H', 'X', 'Y'})
        robot.variable(letter_position(letter)) = 777;
    EXPECT_EQ(operand_value(w.game, 1, 42), 42);
    EXPECT_EQ(robot.variable(letter_position('D')), 270);
    EXPECT_EQ(robot.variable(letter_position('S')), 35);
    EXPECT_EQ(robot.variable(letter_position('H')), -3);
    EXPECT_EQ(robot.variable(letter_position('X')), 500);
    EXPECT_EQ(robot.variable(letter_position('Y')), 499);
    EXPECT_EQ(operand_value(w.game, 1, variable_word(letter_position('X'))), 500);
}

// Whatever was stored in their places, every read sees the robot as it is then, also when it
// changed since the last read.
TEST(OperandValue, SystemVariablesReadTheRobotsStateOfThatMoment) {
    fake::World w;
    Robot& robot = fake::put_robot(w.game, 1, 499.5, 499.49, 270);
    robot.speed = 35;
    robot.heat = -3;
    for (char letter : {'D', 'S', 'H', 'X', 'Y'})
        robot.variable(letter_position(letter)) = 777;
    const auto read = [&](char letter) {
        return operand_value(w.game, 1, variable_word(letter_position(letter)));
    };
    struct Case {
        char letter;
        int first;  // as placed above
        int later;  // after the robot moved on
    };
    const Case cases[] = {
        {'D', 270, 5}, {'S', 35, 0}, {'H', -3, 401}, {'X', 500, 1}, {'Y', 499, 1000}};
    for (const Case& c : cases)
        EXPECT_EQ(read(c.letter), c.first) << c.letter;
    robot.heading = 5;
    robot.speed = 0;
    robot.heat = 401;
    robot.x = 0.5;
    robot.y = 999.5;
    for (const Case& c : cases)
        EXPECT_EQ(read(c.letter), c.later) << c.letter;
}

// The stored system variables, which traces show, hold the robot's state of the last read:
// after a statement stored into them or cleared them in the same turn, and in the next turn
// after the robot moved.
TEST_F(Scheduler, StoredSystemVariablesHoldTheStateOfTheLastRead) {
    struct Case {
        const char* what;
        std::vector<int> line;
    };
    const Case cases[] = {
        {"ADD into D", {op::add, 'D', 1, 2}},
        {"SUBTRACT into X", {op::subtract, 'X', 1, 2}},
        {"RESET", {op::reset}},
    };
    const auto stored = [this] {
        return std::vector<int>{
            robot.variable(letter_position('D')), robot.variable(letter_position('S')),
            robot.variable(letter_position('X')), robot.variable(letter_position('Y'))};
    };
    for (const Case& c : cases) {
        fake::put_robot(g, 1, 500.4, 300, 90);
        robot.speed = 20;
        operand_value(g, 1, 0);
        robot.code[1] = fake::code_line(c.line);
        robot.code[2] = fake::code_line({op::move, 5});
        robot.line_count = 2;
        execute_statement(g, 1, 1, 1);
        execute_statement(g, 1, 2, 1);
        EXPECT_EQ(stored(), (std::vector<int>{90, 20, 500, 300})) << c.what;
        robot.x = 600.2;  // as its motion moves it
        robot.program_counter = 1;
        g.settings.lines_per_tick = 1;  // the MOVE alone
        execution_phase(g, 1);
        EXPECT_EQ(stored(), (std::vector<int>{90, 20, 600, 300})) << c.what << ", next turn";
    }
}

TEST(OperandValue, PositionsRoundHalvesAwayFromZero) {
    struct Case {
        double position;
        int value;
    };
    // 498.5 tells away from zero from rounding to even, which would give 498.
    const Case cases[] = {{498.5, 499},
                          {499.5, 500},
                          {498.49, 498},
                          {0.5, 1},
                          {-2.5, -3},
                          {0.49999999999999994, 0},  // the double just below a half
                          {-0.49999999999999994, 0},
                          {999.5000000000001, 1000},
                          {1000.0, 1000}};
    for (const Case& c : cases) {
        fake::World w;
        fake::put_robot(w.game, 1, c.position, c.position);
        operand_value(w.game, 1, 0);
        EXPECT_EQ(w.game.robot(1).variable(letter_position('X')), c.value) << c.position;
        EXPECT_EQ(w.game.robot(1).variable(letter_position('Y')), c.value) << c.position;
    }
}

}  // namespace
}  // namespace vx
