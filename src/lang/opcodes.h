#pragma once

#include <cstdint>

namespace vx::op {

// The opcodes of compiled lines, named after the keywords that compile to them. These numbers
// are the compiled form of every program (and so of its hash): they never change.

// An action is one word, followed by its operand words.
enum Action : std::int16_t {
    move = 1,
    turn = 2,
    head = 3,
    destruct = 4,
    fire = 5,
    burn_on = 6,
    burn_off = 7,
    shift = 8,
    range = 9,
    angle = 10,
    goto_ = 11,
    delay = 12,
    shoot = 13,
    sfire = 14,
    setshift = 15,
    randspin = 16,
    lfire = 17,
    gosub = 18,
    return_ = 19,
    keepshift_on = 20,
    keepshift_off = 21,
    reset = 22,
    stopturn = 23,
    stopacc = 24,
    add = 25,
    subtract = 26,
};
inline constexpr int first_action = move;
inline constexpr int last_action = subtract;

// "letter=value" compiles to minus the letter's position: -1 for A ... -26 for Z.
inline constexpr int first_assignment = -26;
inline constexpr int last_assignment = -1;

// A condition is one word, followed by its attached operand word when it has one.
enum Condition : std::int16_t {
    armor_above = 101,
    armor_below = 102,
    random = 103,
    x_below = 104,
    y_below = 105,
    x_above = 106,
    y_above = 107,
    speed_below = 108,
    speed_above = 109,
    overburn_on = 110,
    overburn_off = 111,
    heat_below = 112,
    heat_above = 113,
    enemy = 114,
    range_below = 115,
    range_above = 116,
    scan_below = 117,
    scan_above = 118,
    numrobots_above = 119,
    numrobots_below = 120,
    numrobots_equal = 121,
    hit = 122,
    atspeed = 123,
    athead = 124,
};
inline constexpr int first_named_condition = armor_above;
inline constexpr int last_named_condition = athead;

// A variable comparison "L=v", "L<v" or "L>v" is one of these bases plus L's position 1..26.
// A base itself would name the character before A.
inline constexpr int variable_equal = 200;
inline constexpr int variable_below = 230;
inline constexpr int variable_above = 260;

// Every word from here to there is a condition, whether it tests anything or never holds;
// everything else in a chain is the action.
inline constexpr int first_condition = 101;
inline constexpr int last_condition = 289;

inline constexpr bool is_condition(int word) {
    return word >= first_condition && word <= last_condition;
}

}  // namespace vx::op
