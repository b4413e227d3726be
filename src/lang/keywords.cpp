#include "lang/keywords.h"

#include <string>

#include "game/limits.h"

namespace vx {

namespace {

// Tried in this order; the first keyword that begins the token wins.
constexpr ConditionKeyword condition_keywords[] = {
    {"ARMOR>", 101, true},
    {"ARMOR<", 102, true},
    {"RANDOM", 103, false},
    {"X<", 104, true},
    {"Y<", 105, true},
    {"X>", 106, true},
    {"Y>", 107, true},
    {"SPEED<", 108, true},
    {"SPEED>", 109, true},
    {"OVERBURN-ON", 110, false},
    {"OVERBURN-OFF", 111, false},
    {"HEAT<", 112, true},
    {"HEAT>", 113, true},
    {"ENEMY", 114, false},
    {"RANGE<", 115, true},
    {"RANGE>", 116, true},
    {"SCAN<", 117, true},
    {"SCAN>", 118, true},
    {"NUMROBOTS>", 119, true},
    {"NUMROBOTS<", 120, true},
    {"NUMROBOTS=", 121, true},
    {"HIT", 122, false},
    {"ATSPEED", 123, false},
    {"ATHEAD", 124, false},
};

// Tried in this order; the first keyword that begins the token wins.
constexpr ActionKeyword action_keywords[] = {
    {"MOVE", 1, ActionOperands::separate},
    {"TURN", 2, ActionOperands::separate},
    {"HEAD", 3, ActionOperands::separate},
    {"DESTRUCT", 4, ActionOperands::none},
    {"FIRE", 5, ActionOperands::none},
    {"BURN-ON", 6, ActionOperands::none},
    {"BURN-OFF", 7, ActionOperands::none},
    {"SHIFT", 8, ActionOperands::separate},
    {"RANGE", 9, ActionOperands::separate},
    {"ANGLE", 10, ActionOperands::separate},
    {"GOTO", 11, ActionOperands::separate},
    {"DELAY", 12, ActionOperands::separate},
    {"SHOOT", 13, ActionOperands::separate},
    {"SFIRE", 14, ActionOperands::none},
    {"SETSHIFT", 15, ActionOperands::separate},
    {"RANDSPIN", 16, ActionOperands::none},
    {"LFIRE", 17, ActionOperands::none},
    {"GOSUB", 18, ActionOperands::separate},
    {"RETURN", 19, ActionOperands::none},
    {"KEEPSHIFT-ON", 20, ActionOperands::none},
    {"KEEPSHIFT-OFF", 21, ActionOperands::none},
    {"RESET", 22, ActionOperands::none},
    {"STOPTURN", 23, ActionOperands::none},
    {"STOPACC", 24, ActionOperands::none},
    {"ADD", 25, ActionOperands::destination_pair},
    {"SUBTRACT", 26, ActionOperands::destination_pair},
};

template <typename Keyword, std::size_t n>
const Keyword* find_prefix(const Keyword (&table)[n], std::string_view token) {
    for (const Keyword& keyword : table) {
        if (token.starts_with(keyword.text)) return &keyword;
    }
    return nullptr;
}

template <typename Keyword, std::size_t n>
const Keyword* find_opcode(const Keyword (&table)[n], int opcode) {
    for (const Keyword& keyword : table) {
        if (keyword.opcode == opcode) return &keyword;
    }
    return nullptr;
}

}  // namespace

const ConditionKeyword* find_condition(std::string_view token) {
    return find_prefix(condition_keywords, token);
}

const ActionKeyword* find_action(std::string_view token) {
    return find_prefix(action_keywords, token);
}

const ConditionKeyword* condition_of(int opcode) {
    return find_opcode(condition_keywords, opcode);
}

const ActionKeyword* action_of(int opcode) {
    return find_opcode(action_keywords, opcode);
}

std::string operand_text(std::int16_t word) {
    if (word >= first_variable_word && word <= last_variable_word) {
        return std::string(1, static_cast<char>('A' + (word - first_variable_word)));
    }
    return std::to_string(word);
}

}  // namespace vx
