#pragma once

#include <array>
#include <string>
#include <vector>
#include "game/robot_stats.h"

namespace vx {

class Console;
struct CodeLine;
struct Game;

constexpr int token_slots = 15;
constexpr std::size_t max_token = 15;

// The words of one statement line: slots 1..15 (index 0 unused), upper-cased, each at most 15
// characters; slots the line did not fill are empty.
using Tokens = std::array<std::string, token_slots + 1>;

// A text the compiler read as a number or a variable, and the word it wrote for it.
struct ReadOperand {
    int token = 0;            // its slot; 16 for the slot after the last
    std::size_t offset = 0;   // where it starts in the token: after the keyword when attached
    std::string text;         // as read; empty when the token was
    std::int16_t word = 0;    // the word written
    std::int16_t opcode = 0;  // of the condition or action it belongs to
};

// What the compiler made of a statement's tokens, for the program checks.
struct StatementReading {
    std::vector<ReadOperand> operands;
    int last_token = 0;      // the last token the statement used; those after it are ignored
    bool cut_short = false;  // the line's words or tokens ran out before its action
};

// Compiles the statement that starts at token c into robot r's code line `line`, writing from
// word d on. A bad statement ends the run with a fatal error naming what is wrong. With
// `reading`, says what was read from the tokens.
void compile_statement(Game& game, int r, int line, int c, int d, const Tokens& tokens,
                       StatementReading* reading = nullptr);

// The same for a line of no robot: `words` is filled, errors end on `console`.
void compile_tokens(Console& console, CodeLine& words, const Tokens& tokens,
                    StatementReading* reading = nullptr);

}  // namespace vx
