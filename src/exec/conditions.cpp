#include "exec/conditions.h"

#include <array>
#include <functional>

#include "exec/execute.h"
#include "exec/scan.h"
#include "exec/statement.h"
#include "game/game.h"
#include "lang/opcodes.h"

namespace vx {

namespace {

// A test gets the robot and the operand word that follows its opcode (0 past the line's end).
using Test = bool (*)(Game& game, int r, std::int16_t operand_word);

struct NamedCondition {
    int words;
    Test holds;
};

// A field of the robot's own state compared with the operand; reals compare as reals.
template <auto field, typename Compare>
bool own_state(Game& game, int r, std::int16_t operand_word) {
    const std::int16_t v = operand_value(game, r, operand_word);
    return Compare{}(game.robot(r).*field, v);
}

bool random_bit(Game& game, int, std::int16_t) {
    return game.random_below(2) == 1;
}
bool overburn_on(Game& game, int r, std::int16_t) {
    return game.robot(r).overburn;
}
bool overburn_off(Game& game, int r, std::int16_t) {
    return !game.robot(r).overburn;
}

bool at_speed(Game& game, int r, std::int16_t) {
    const Robot& robot = game.robot(r);
    return robot.speed == robot.target_speed;
}

bool at_head(Game& game, int r, std::int16_t) {
    const Robot& robot = game.robot(r);
    return robot.heading == robot.target_heading;
}

// Holds once after every change of armor since the last time it was asked.
bool hit(Game& game, int r, std::int16_t) {
    Robot& robot = game.robot(r);
    const bool changed = robot.armor != robot.hit_armor;
    robot.hit_armor = robot.armor;
    return changed;
}

bool enemy(Game& game, int r, std::int16_t) {
    return enemy_scan(game, r) > 0;
}

bool real_finding(double nearest) {
    return nearest > 0.0 && nearest < finding_limit;
}

// RANGE< and RANGE> look all around, SCAN< and SCAN> inside the turret's arc; both compare
// only a real finding.
template <double (*scan)(Game&, int), typename Compare>
bool finding(Game& game, int r, std::int16_t operand_word) {
    const std::int16_t v = operand_value(game, r, operand_word);
    const double nearest = scan(game, r);
    return real_finding(nearest) && Compare{}(nearest, v);
}

// The live robots, the tester included; the count is kept for the match loop as well.
template <typename Compare>
bool robots_alive(Game& game, int r, std::int16_t operand_word) {
    const std::int16_t v = operand_value(game, r, operand_word);
    game.alive_count = game.live_robots();
    return Compare{}(game.alive_count, v);
}

using Less = std::less<>;
using Greater = std::greater<>;
using Equal = std::equal_to<>;

struct ConditionEntry {
    op::Condition opcode;
    NamedCondition condition;
};

constexpr ConditionEntry condition_entries[] = {
    {op::armor_above, {2, own_state<&Robot::armor, Greater>}},
    {op::armor_below, {2, own_state<&Robot::armor, Less>}},
    {op::random, {1, random_bit}},
    {op::x_below, {2, own_state<&Robot::x, Less>}},
    {op::y_below, {2, own_state<&Robot::y, Less>}},
    {op::x_above, {2, own_state<&Robot::x, Greater>}},
    {op::y_above, {2, own_state<&Robot::y, Greater>}},
    {op::speed_below, {2, own_state<&Robot::speed, Less>}},
    {op::speed_above, {2, own_state<&Robot::speed, Greater>}},
    {op::overburn_on, {1, overburn_on}},
    {op::overburn_off, {1, overburn_off}},
    {op::heat_below, {2, own_state<&Robot::heat, Less>}},
    {op::heat_above, {2, own_state<&Robot::heat, Greater>}},
    {op::enemy, {1, enemy}},
    {op::range_below, {2, finding<range_scan, Less>}},
    {op::range_above, {2, finding<range_scan, Greater>}},
    {op::scan_below, {2, finding<arc_scan, Less>}},
    {op::scan_above, {2, finding<arc_scan, Greater>}},
    {op::numrobots_above, {2, robots_alive<Greater>}},
    {op::numrobots_below, {2, robots_alive<Less>}},
    {op::numrobots_equal, {2, robots_alive<Equal>}},
    {op::hit, {1, hit}},
    {op::atspeed, {1, at_speed}},
    {op::athead, {1, at_head}},
};

constexpr int first_named = op::first_named_condition;
constexpr int named_count = op::last_named_condition - op::first_named_condition + 1;

// The entries laid out by opcode for a direct look-up; every named condition has one.
constexpr std::array<NamedCondition, named_count> named_conditions = [] {
    std::array<NamedCondition, named_count> by_opcode{};
    std::array<bool, named_count> given{};
    for (const ConditionEntry& e : condition_entries) {
        const auto at = static_cast<std::size_t>(e.opcode - first_named);
        by_opcode[at] = e.condition;
        given[at] = true;
    }
    for (const bool g : given) {
        if (!g) throw "a named condition has no test";
    }
    return by_opcode;
}();

// Variable comparisons: the opcode is a base plus the letter position 1..26. A base itself
// would name the character before A and never holds.
struct VariableComparison {
    int base;
    bool (*compare)(std::int16_t variable, std::int16_t v);
};

constexpr std::array<VariableComparison, 3> variable_comparisons{{
    {op::variable_equal, [](std::int16_t a, std::int16_t v) { return a == v; }},
    {op::variable_below, [](std::int16_t a, std::int16_t v) { return a < v; }},
    {op::variable_above, [](std::int16_t a, std::int16_t v) { return a > v; }},
}};

bool variable_test(Game& game, int r, const VariableComparison& kind, int letter,
                   std::int16_t operand_word) {
    const std::int16_t v = operand_value(game, r, operand_word);
    return kind.compare(variable_value(game.robot(r), letter), v);
}

}  // namespace

int evaluate_condition(Game& game, int r, const CodeLine& line, int w) {
    const int opcode = line_word(line, w);
    const std::int16_t operand_word = line_word(line, w + 1);
    const int named = opcode - first_named;
    if (named >= 0 && named < static_cast<int>(named_conditions.size())) {
        const NamedCondition& c = named_conditions[static_cast<std::size_t>(named)];
        return c.holds(game, r, operand_word) ? c.words : 0;
    }
    for (const VariableComparison& kind : variable_comparisons) {
        const int letter = opcode - kind.base;
        if (letter >= 1 && letter <= variable_count) {
            return variable_test(game, r, kind, letter, operand_word) ? 2 : 0;
        }
    }
    // Every other opcode of the condition range is a test that never holds.
    return 0;
}

}  // namespace vx
