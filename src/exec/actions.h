#pragma once

#include "game/robot_stats.h"

namespace vx {

struct CodeLine;
struct Game;

// Carries out the action whose opcode is word w of the line, reading its operands from the
// words after it. Opcodes that name no action do nothing.
void perform_action(Game& game, int r, const CodeLine& line, int w);

}  // namespace vx
