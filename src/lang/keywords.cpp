#include "lang/keywords.h"

#include <string>

#include "game/limits.h"
#include "lang/opcodes.h"

namespace vx {

namespace {

// Tried in this order; the first keyword that begins the token wins.
constexpr ConditionKeyword condition_keywords[] = {
    {"ARMOR>", op::armor_above, true},
    {"ARMOR<", op::armor_below, true},
    {"RANDOM", op::random, false},
    {"X<", op::x_below, true},
    {"Y<", op::y_below, true},
    {"X>", op::x_above, true},
    {"Y>", op::y_above, true},
    {"SPEED<", op::speed_below, true},
    {"SPEED>", op::speed_above, true},
    {"OVERBURN-ON", op::overburn_on, false},
    {"OVERBURN-OFF", op::overburn_off, false},
    {"HEAT<", op::heat_below, true},
    {"HEAT>", op::heat_above, true},
    {"ENEMY", op::enemy, false},
    {"RANGE<", op::range_below, true},
    {"RANGE>", op::range_above, true},
    {"SCAN<", op::scan_below, true},
    {"SCAN>", op::scan_above, true},
    {"NUMROBOTS>", op::numrobots_above, true},
    {"NUMROBOTS<", op::numrobots_below, true},
    {"NUMROBOTS=", op::numrobots_equal, true},
    {"HIT", op::hit, false},
    {"ATSPEED", op::atspeed, false},
    {"ATHEAD", op::athead, false},
};

// Tried in this order; the first keyword that begins the token wins.
constexpr ActionKeyword action_keywords[] = {
    {"MOVE", op::move, ActionOperands::separate},
    {"TURN", op::turn, ActionOperands::separate},
    {"HEAD", op::head, ActionOperands::separate},
    {"DESTRUCT", op::destruct, ActionOperands::none},
    {"FIRE", op::fire, ActionOperands::none},
    {"BURN-ON", op::burn_on, ActionOperands::none},
    {"BURN-OFF", op::burn_off, ActionOperands::none},
    {"SHIFT", op::shift, ActionOperands::separate},
    {"RANGE", op::range, ActionOperands::separate},
    {"ANGLE", op::angle, ActionOperands::separate},
    {"GOTO", op::goto_, ActionOperands::separate},
    {"DELAY", op::delay, ActionOperands::separate},
    {"SHOOT", op::shoot, ActionOperands::separate},
    {"SFIRE", op::sfire, ActionOperands::none},
    {"SETSHIFT", op::setshift, ActionOperands::separate},
    {"RANDSPIN", op::randspin, ActionOperands::none},
    {"LFIRE", op::lfire, ActionOperands::none},
    {"GOSUB", op::gosub, ActionOperands::separate},
    {"RETURN", op::return_, ActionOperands::none},
    {"KEEPSHIFT-ON", op::keepshift_on, ActionOperands::none},
    {"KEEPSHIFT-OFF", op::keepshift_off, ActionOperands::none},
    {"RESET", op::reset, ActionOperands::none},
    {"STOPTURN", op::stopturn, ActionOperands::none},
    {"STOPACC", op::stopacc, ActionOperands::none},
    {"ADD", op::add, ActionOperands::destination_pair},
    {"SUBTRACT", op::subtract, ActionOperands::destination_pair},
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
