#pragma once

#include <cstdint>

namespace vx {

struct Game;
struct Robot;

// Robot r's share of a tick: counts down its reload and delay, holds while it is too hot, and
// otherwise runs lines_per_tick rounds of its program, skipping label lines and wrapping.
void execution_phase(Game& game, int r);

// Runs line `line` of robot r from word w: its conditions left to right while they hold, then
// its action. Never reads past word 12.
void execute_statement(Game& game, int r, int line, int w);

// The number an operand word stands for: 10001..10026 read the variables A..Z, every other word
// is a literal. Refreshes the system variables D, S, H, X and Y first, on every call, so that
// they hold the robot's state of the last read.
std::int16_t operand_value(Game& game, int r, std::int16_t w);

// What a program reads in variable `letter` (1..26) now: the system variables D, S, H, X and Y
// give the robot's heading, speed, heat and position (rounded, halves away from zero) of this
// moment, every other letter what was last stored in it.
std::int16_t variable_value(const Robot& robot, int letter);

}  // namespace vx
