#include "exec/conditions.h"

#include <array>
#include <functional>

#include "exec/execute.h"
#include "exec/scan.h"
#include "exec/statement.h"
#include "game/game.h"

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

// Opcodes 101..124 in order.
constexpr std::array<NamedCondition, 24> named_conditions{{
    {2, own_state<&Robot::armor, Greater>},  // ARMOR>
    {2, own_state<&Robot::armor, Less>},     // ARMOR<
    {1, random_bit},                         // RANDOM
    {2, own_state<&Robot::x, Less>},         // X<
    {2, own_state<&Robot::y, Less>},         // Y<
    {2, own_state<&Robot::x, Greater>},      // X>
    {2, own_state<&Robot::y, Greater>},      // Y>
    {2, own_state<&Robot::speed, Less>},     // SPEED<
    {2, own_state<&Robot::speed, Greater>},  // SPEED>
    {1, overburn_on},                        // OVERBURN-ON
    {1, overburn_off},                       // OVERBURN-OFF
    {2, own_state<&Robot::heat, Less>},      // HEAT<
    {2, own_state<&Robot::heat, Greater>},   // HEAT>
    {1, enemy},                              // ENEMY
    {2, finding<range_scan, Less>},          // RANGE<
    {2, finding<range_scan, Greater>},       // RANGE>
    {2, finding<arc_scan, Less>},            // SCAN<
    {2, finding<arc_scan, Greater>},         // SCAN>
    {2, robots_alive<Greater>},              // NUMROBOTS>
    {2, robots_alive<Less>},                 // NUMROBOTS<
    {2, robots_alive<Equal>},                // NUMROBOTS=
    {1, hit},                                // HIT
    {1, at_speed},                           // ATSPEED
    {1, at_head},                            // ATHEAD
}};
constexpr int first_named = 101;

// Variable comparisons: the opcode is a base plus the letter position 1..26. A base itself
// (200, 230, 260) would name the character before A and never holds.
struct VariableComparison {
    int base;
    bool (*compare)(std::int16_t variable, std::int16_t v);
};

constexpr std::array<VariableComparison, 3> variable_comparisons{{
    {200, [](std::int16_t a, std::int16_t v) { return a == v; }},
    {230, [](std::int16_t a, std::int16_t v) { return a < v; }},
    {260, [](std::int16_t a, std::int16_t v) { return a > v; }},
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
