#pragma once

#include "game/robot_stats.h"

namespace vx {

struct CodeLine;
struct Game;

// Evaluates the condition whose opcode is word w of the line, with its side effects. Returns the
// number of words it occupies (1 or 2) when it holds, 0 when it does not.
int evaluate_condition(Game& game, int r, const CodeLine& line, int w);

}  // namespace vx
