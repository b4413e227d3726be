#include "exec/trace_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "exec/scan.h"
#include "exec/statement.h"
#include "lang/keywords.h"
#include "physics/geometry.h"
#include "support/concat.h"

namespace vx {

namespace {

// As printf's "%.1f" writes it, without its cost (trace lines carry many).
std::string decimal(double v) {
    std::array<char, 320> text{};  // room for the longest double written in full
    const auto end =
        std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed, 1);
    return std::string(text.data(), end.ptr);
}

std::string number(int v) {
    return std::to_string(v);
}

bool is_variable_word(std::int16_t word) {
    return word >= first_variable_word && word <= last_variable_word;
}

char letter_of(int position) {
    return static_cast<char>('A' + position - 1);
}

// The five letters that always hold the robot's own state.
bool follows_robot(int position) {
    for (char letter : {'D', 'S', 'H', 'X', 'Y'}) {
        if (position == letter_position(letter)) return true;
    }
    return false;
}

// The value an operand word reads in a given state, as operand_value would give it then.
std::int16_t operand_in(const RobotState& s, std::int16_t word) {
    if (!is_variable_word(word)) return word;
    switch (static_cast<char>('A' + word - first_variable_word)) {
        case 'D':
            return s.heading;
        case 'S':
            return s.speed;
        case 'H':
            return s.heat;
        case 'X':
            return static_cast<std::int16_t>(std::round(s.x));
        case 'Y':
            return static_cast<std::int16_t>(std::round(s.y));
        default:
            return s.variables[static_cast<std::size_t>(word - first_variable_word)];
    }
}

// ", A 500" after the compared value when the operand is a variable.
std::string operand_note(const RobotState& s, std::int16_t word) {
    if (!is_variable_word(word)) return {};
    return concat({", ", operand_text(word), " ", number(operand_in(s, word))});
}

// The nearest other robot in any direction, wrecks included, as RANGE< and RANGE> compare it.
double nearest_any(const Game& game, int r) {
    double nearest = nothing_found;
    const Robot& me = game.robot(r);
    for (int k = 1; k <= game.robot_count; ++k) {
        if (k == r) continue;
        const double d = distance(me.x, me.y, game.robot(k).x, game.robot(k).y);
        if (d < nearest) nearest = d;
    }
    return nearest;
}

// The values a named condition compared, without the parentheses; empty when it compares none.
std::string named_details(const Game& game, int r, int opcode, std::int16_t operand,
                          const RobotState& before, const RobotState& after) {
    const std::string note = operand_note(before, operand);
    switch (opcode) {
        case 101:
        case 102:
            return concat({"armor ", number(after.armor), note});
        case 104:
        case 106:
            return concat({"x ", decimal(after.x), note});
        case 105:
        case 107:
            return concat({"y ", decimal(after.y), note});
        case 108:
        case 109:
            return concat({"speed ", number(after.speed), note});
        case 112:
        case 113:
            return concat({"heat ", number(after.heat), note});
        case 114:
            return concat({"scan ", finding_text(after.scan_distance)});
        case 115:
        case 116:
            return concat({"nearest ", finding_text(nearest_any(game, r)), note});
        case 117:
        case 118:
            return concat({"nearest ", finding_text(after.scan_distance), note});
        case 119:
        case 120:
        case 121:
            return concat({"robots ", number(game.alive_count), note});
        case 122:
            return concat({"armor ", number(after.armor), ", was ", number(before.hit_armor)});
        case 123:
            return concat({"speed ", number(after.speed), ", target ", number(after.target_speed)});
        case 124:
            return concat(
                {"heading ", number(after.heading), ", target ", number(after.target_heading)});
        default:
            return {};
    }
}

struct Variable {
    int letter = 0;  // 1..26, 0 when the opcode names no variable comparison
    char sign = 0;
};

Variable compared_variable(int opcode) {
    for (const Comparison& c : comparisons) {
        const int letter = opcode - c.base;
        if (letter >= 1 && letter <= variable_count) return {letter, c.sign};
    }
    return {};
}

// The slot a launch filled, 0 when none.
int new_slot(const RobotState& before, const RobotState& after) {
    for (int j = 1; j <= missile_slots; ++j) {
        const auto slot = static_cast<std::size_t>(j);
        if (!before.in_flight[slot] && after.in_flight[slot]) return j;
    }
    return 0;
}

std::string launch(const Game& game, int r, int opcode, const RobotState& before,
                   const RobotState& after) {
    if (before.reload_ticks > 0) return "reloading, nothing";
    const int j = new_slot(before, after);
    if (j == 0) return "no free slot";
    std::string text = concat({"missile in slot ", number(j)});
    // FIRE flies its robot's range; SHOOT and SFIRE say theirs.
    if (opcode != 5) {
        text += concat(
            {", range ", decimal(game.robot(r).missiles[static_cast<std::size_t>(j)].range)});
    }
    return text;
}

std::string line_label(const Robot& robot, int line) {
    return concat({"L", number(robot.source.source_line(line))});
}

std::string jump(const Game& game, int r, int opcode, std::int16_t label, const RobotState& before,
                 const RobotState& after) {
    const Robot& robot = game.robot(r);
    if (opcode == 18 && before.return_depth >= return_stack_size) return "stack full, nothing";
    if (after.program_counter == before.program_counter) {
        return concat({"no label ", number(label), ", nothing"});
    }
    return concat({"to label ", number(label), " at ", line_label(robot, after.program_counter)});
}

std::string come_back(const Game& game, int r, const RobotState& before, const RobotState& after) {
    if (before.return_depth == 0) return "empty stack, nothing";
    return concat({"back after ", line_label(game.robot(r), after.program_counter)});
}

std::string effect(const Game& game, int r, const CodeLine& line, int w, const RobotState& before,
                   const RobotState& after) {
    const int opcode = line_word(line, w);
    const std::int16_t operand = line_word(line, w + 1);
    // What assignments store shows among the variables changed.
    if (opcode >= -variable_count && opcode <= -1) return "stored";
    switch (opcode) {
        case 1:
        case 24:
            return concat({"target speed ", number(after.target_speed)});
        case 2:
        case 3:
        case 16:
        case 23:
            return concat({"target heading ", number(after.target_heading)});
        case 4:
            return "self-destruct";
        case 5:
        case 13:
        case 14:
            return launch(game, r, opcode, before, after);
        case 6:
        case 7:
            return after.overburn ? "overburn on" : "overburn off";
        case 8:
        case 15:
            return concat({"turret shift ", decimal(after.shift)});
        case 9:
            return concat({"range ", decimal(after.missile_range)});
        case 10:
            return concat({"scan arc ", decimal(after.scan_arc)});
        case 11:
        case 18:
            return jump(game, r, opcode, operand_in(before, operand), before, after);
        case 12: {
            const int ticks = static_cast<std::uint8_t>(after.delay_ticks - before.delay_ticks);
            return ticks == 0 ? "nothing" : concat({"sits out ", number(ticks), " ticks"});
        }
        case 17:
            return concat({"laser, heat ", number(before.heat), " -> ", number(after.heat)});
        case 19:
            return come_back(game, r, before, after);
        case 20:
        case 21:
            return after.keep_shift ? "keep shift on" : "keep shift off";
        case 22:
            return "program restarts at its first line";
        case 25:
        case 26:
            return operand >= 'A' && operand <= 'Z' ? "stored" : "no variable, nothing";
        default:
            return "nothing";
    }
}

std::string action_text(const CodeLine& line, int w) {
    const int opcode = line_word(line, w);
    if (opcode >= -variable_count && opcode <= -1) {
        return std::string(1, letter_of(-opcode)) + "=" + operand_text(line_word(line, w + 1));
    }
    const ActionKeyword* action = action_of(opcode);
    if (action == nullptr) return opcode == 0 ? "no action" : concat({"action ", number(opcode)});
    std::string text(action->text);
    switch (action->operands) {
        case ActionOperands::none:
            break;
        case ActionOperands::separate:
            text += concat({" ", operand_text(line_word(line, w + 1))});
            break;
        case ActionOperands::destination_pair: {
            const int code = line_word(line, w + 1);
            text +=
                concat({" ", (code >= 'A' && code <= 'Z' ? std::string(1, static_cast<char>(code))
                                                         : number(code))});
            text += concat({" ", operand_text(line_word(line, w + 2))});
            text += concat({" ", operand_text(line_word(line, w + 3))});
            break;
        }
    }
    return text;
}

}  // namespace

RobotState state_of(const Robot& robot) {
    RobotState s;
    s.x = robot.x;
    s.y = robot.y;
    s.heading = robot.heading;
    s.target_heading = robot.target_heading;
    s.heat = robot.heat;
    s.speed = robot.speed;
    s.target_speed = robot.target_speed;
    s.armor = robot.armor;
    s.hit_armor = robot.hit_armor;
    s.scan_arc = robot.scan_arc;
    s.missile_range = robot.missile_range;
    s.shift = robot.shift;
    s.scan_distance = robot.scan_distance;
    s.delay_ticks = robot.delay_ticks;
    s.reload_ticks = robot.reload_ticks;
    s.program_counter = robot.program_counter;
    s.return_depth = robot.return_depth;
    s.overburn = robot.overburn;
    s.keep_shift = robot.keep_shift;
    s.variables = robot.variables;
    for (int j = 1; j <= missile_slots; ++j) {
        const auto slot = static_cast<std::size_t>(j);
        s.in_flight[slot] = robot.missiles[slot].active > 0.0;
    }
    return s;
}

std::string condition_text(const CodeLine& line, int w) {
    const int opcode = line_word(line, w);
    const std::int16_t operand = line_word(line, w + 1);
    if (const ConditionKeyword* named = condition_of(opcode)) {
        return std::string(named->text) + (named->has_operand ? operand_text(operand) : "");
    }
    const Variable v = compared_variable(opcode);
    if (v.letter == 0) return concat({"condition ", number(opcode)});
    return std::string(1, letter_of(v.letter)) + v.sign + operand_text(operand);
}

std::string condition_outcome(const Game& game, int r, const CodeLine& line, int w, bool held,
                              const RobotState& before, const RobotState& after) {
    const int opcode = line_word(line, w);
    const std::int16_t operand = line_word(line, w + 1);
    std::string details;
    if (condition_of(opcode) != nullptr) {
        details = named_details(game, r, opcode, operand, before, after);
    } else if (const Variable v = compared_variable(opcode); v.letter != 0) {
        details = std::string(1, letter_of(v.letter)) + " " +
                  number(before.variables[static_cast<std::size_t>(v.letter - 1)]) +
                  operand_note(before, operand);
    }
    std::string text = condition_text(line, w) + (held ? " held" : " failed");
    if (!details.empty()) text += concat({" (", details, ")"});
    return text;
}

std::string action_outcome(const Game& game, int r, const CodeLine& line, int w,
                           const RobotState& before, const RobotState& after) {
    return action_text(line, w) + ": " + effect(game, r, line, w, before, after);
}

std::string variable_changes(const RobotState& before, const RobotState& after) {
    std::string text;
    if (before.variables == after.variables) return text;  // most statements change none
    for (int letter = 1; letter <= variable_count; ++letter) {
        const auto i = static_cast<std::size_t>(letter - 1);
        if (follows_robot(letter) || before.variables[i] == after.variables[i]) continue;
        if (!text.empty()) text += ", ";
        text += std::string(1, letter_of(letter)) + " " + number(before.variables[i]) + " -> " +
                number(after.variables[i]);
    }
    return text;
}

// Radians clockwise from up as whole degrees 0..359.
std::string degrees(double radians) {
    const long d = std::lround(radians * 180.0 / std::numbers::pi);
    return std::to_string(((d % 360) + 360) % 360);
}

std::string nearest_text(const Game& game, int r) {
    const Robot& robot = game.robot(r);
    int nearest = 0;
    double best = 0.0;
    for (int k = 1; k <= game.robot_count; ++k) {
        const Robot& other = game.robot(k);
        if (k == r || !other.alive()) continue;
        const double d = std::hypot(other.x - robot.x, other.y - robot.y);
        if (nearest == 0 || d < best) {
            nearest = k;
            best = d;
        }
    }
    if (nearest == 0) return " nearest none";
    return concat({" nearest #", std::to_string(nearest), " bearing ",
                   degrees(bearing(robot, game.robot(nearest))), " distance ", decimal(best)});
}

std::string robot_summary(const Game& game, int r) {
    const Robot& robot = game.robot(r);
    return concat({"at (", decimal(robot.x), ", ", decimal(robot.y), ") heading ",
                   number(robot.heading), " speed ", number(robot.speed), " heat ",
                   number(robot.heat), " armor ", number(robot.armor), " turret ",
                   degrees(scan_direction(robot)), nearest_text(game, r)});
}

std::string finding_text(double distance) {
    return distance >= finding_limit ? "nothing" : decimal(distance);
}

}  // namespace vx
