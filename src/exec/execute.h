#pragma once

#include <cstdint>

#include "lang/game.h"

namespace vx {

// Robot r's share of a tick: counts down its reload and delay, holds while it is too hot, and
// otherwise runs lines_per_tick rounds of its program, skipping label lines and wrapping.
void execution_phase(Game& game, int r);

// Runs line `line` of robot r from word w: its conditions left to right while they hold, then
// its action. Never reads past word 12.
void execute_statement(Game& game, int r, int line, int w);

// The number an operand word stands for: 10001..10026 read the variables A..Z, every other word
// is a literal. Refreshes the system variables D, S, H, X and Y first, on every call.
std::int16_t operand_value(Game& game, int r, std::int16_t w);

}  // namespace vx
