#pragma once

#include <initializer_list>
#include <vector>

#include "game/game.h"

namespace vx::fake {

// Robot r as at the start of a match, standing at (x, y) facing `heading`, at rest with full
// armor; robot_count grows to include it.
Robot& put_robot(Game& game, int r, double x, double y, int heading = 0);

// Robot r's program from compiled words, one row per line from line 1; line_count follows.
void load_program(Game& game, int r, std::initializer_list<std::initializer_list<int>> lines);

// One compiled line from its words (word 1 first).
CodeLine code_line(std::initializer_list<int> words);
CodeLine code_line(const std::vector<int>& words);

}  // namespace vx::fake
