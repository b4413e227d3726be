#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lang/opcodes.h"

namespace vx {

// The words of the robot language and the opcodes they compile to. The compiler, the compile
// hints, the program checks and the statement trace all read them from here.

struct ConditionKeyword {
    std::string_view text;
    std::int16_t opcode;
    bool has_operand;  // attached: the rest of the same token
};

enum class ActionOperands {
    none,
    separate,          // the next token
    destination_pair,  // a destination letter, then two separate operands
};

struct ActionKeyword {
    std::string_view text;
    std::int16_t opcode;
    ActionOperands operands;
};

// A letter, then one of these signs, then an attached operand: opcode base + letter position.
struct Comparison {
    char sign;
    std::int16_t base;
};
inline constexpr Comparison comparisons[] = {
    {'=', op::variable_equal}, {'<', op::variable_below}, {'>', op::variable_above}};

// The first keyword, in the language's order, that begins the token; nullptr when none does.
const ConditionKeyword* find_condition(std::string_view token);
const ActionKeyword* find_action(std::string_view token);

// The keyword of an opcode; nullptr when no named condition or action has it.
const ConditionKeyword* condition_of(int opcode);
const ActionKeyword* action_of(int opcode);

// How an operand word reads in a program: a variable's letter, or the number.
std::string operand_text(std::int16_t word);

}  // namespace vx
