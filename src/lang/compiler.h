#pragma once

#include <array>
#include <string>

#include "lang/game.h"

namespace vx {

constexpr int token_slots = 15;
constexpr std::size_t max_token = 15;

// The words of one statement line: slots 1..15 (index 0 unused), upper-cased, each at most 15
// characters; slots the line did not fill are empty.
using Tokens = std::array<std::string, token_slots + 1>;

// Compiles the statement that starts at token c into robot r's code line `line`, writing from
// word d on. A bad statement ends the run with a fatal error naming what is wrong.
void compile_statement(Game& game, int r, int line, int c, int d, const Tokens& tokens);

}  // namespace vx
