#include "lang/program_check.h"

#include <algorithm>
#include <string_view>

#include "game/game.h"
#include "lang/keywords.h"
#include "lang/opcodes.h"
#include "support/concat.h"
#include "support/text.h"

namespace vx {

namespace {

// The numbers a statement can make use of; beyond them it clamps, wraps or never holds.
struct Useful {
    int opcode;
    int lowest;
    int highest;
    std::string_view what;
};

constexpr int arena_diagonal = 1414;  // no two points of the arena lie farther apart

constexpr Useful useful_numbers[] = {
    {op::armor_above, 0, 100, "armor"},
    {op::armor_below, 0, 100, "armor"},
    {op::x_below, 0, 1000, "a position"},
    {op::y_below, 0, 1000, "a position"},
    {op::x_above, 0, 1000, "a position"},
    {op::y_above, 0, 1000, "a position"},
    {op::speed_below, 0, 100, "a speed"},
    {op::speed_above, 0, 100, "a speed"},
    {op::heat_below, 0, 550, "heat"},
    {op::heat_above, 0, 550, "heat"},
    // Nearer than anything at all is a way of asking whether something was found.
    {op::range_below, 1, 32767, "a distance"},
    {op::range_above, 0, arena_diagonal, "a distance"},
    {op::scan_below, 1, 32767, "a distance"},
    {op::scan_above, 0, arena_diagonal, "a distance"},
    {op::numrobots_above, 0, max_robots, "the number of robots"},
    {op::numrobots_below, 0, max_robots, "the number of robots"},
    {op::numrobots_equal, 0, max_robots, "the number of robots"},
    {op::move, 0, 100, "a speed"},
    {op::turn, -359, 359, "a turn"},
    {op::head, 0, 359, "a heading"},
    {op::shift, -359, 359, "a turn of the turret"},
    {op::range, 0, 1000, "a range"},
    {op::angle, 0, 359, "a scan arc"},
    {op::delay, 1, 255, "a delay"},
    {op::shoot, 13, arena_diagonal + 1, "a missile's range"},
    {op::setshift, 0, 359, "a turret angle"},
};

bool is_variable(std::int16_t word) {
    return word >= first_variable_word && word <= last_variable_word;
}

bool is_variable_comparison(int opcode) {
    for (const Comparison& c : comparisons) {
        if (opcode - c.base >= 1 && opcode - c.base <= variable_count) return true;
    }
    return false;
}

bool is_label_line(const CodeLine& line) {
    return line[1] >= label_marker_offset;
}

// A compiled statement taken apart: its conditions, then its action, as the scheduler reads it.
struct Statement {
    struct Part {
        int opcode;
        std::int16_t operand;
    };
    std::vector<Part> conditions;
    bool has_action = false;
    Part action{0, 0};
};

Statement parse(const CodeLine& line) {
    Statement s;
    int w = 1;
    while (w <= words_per_line && op::is_condition(line[w])) {
        const int opcode = line[w];
        const ConditionKeyword* named = condition_of(opcode);
        int words = 2;
        if (named != nullptr) {
            words = named->has_operand ? 2 : 1;
        } else if (!is_variable_comparison(opcode)) {
            return s;  // a test that never holds: the action never runs
        }
        s.conditions.push_back({opcode, w < words_per_line ? line[w + 1] : std::int16_t{0}});
        w += words;
    }
    if (w > words_per_line) return s;
    s.has_action = true;
    s.action = {line[w], w < words_per_line ? line[w + 1] : std::int16_t{0}};
    return s;
}

// A program's labels: the first line of each marker.
class Labels {
  public:
    explicit Labels(const Robot& robot) : robot_(robot) {}
    // The first line carrying label v, 0 when none does.
    int find(std::int16_t v) const {
        const auto marker = low_word(v + label_marker_offset);
        for (int line = 1; line <= robot_.line_count; ++line) {
            if (robot_.code[static_cast<std::size_t>(line)][1] == marker) return line;
        }
        return 0;
    }

  private:
    const Robot& robot_;
};

const CodeLine& code(const Robot& robot, int line) {
    return robot.code[static_cast<std::size_t>(line)];
}

std::string_view keyword(int opcode) {
    const ActionKeyword* action = action_of(opcode);
    if (action != nullptr) return action->text;
    const ConditionKeyword* condition = condition_of(opcode);
    return condition != nullptr ? condition->text : std::string_view{};
}

void check_labels(const Robot& robot, std::vector<Diagnostic>& found) {
    const Labels labels(robot);
    for (int line = 1; line <= robot.line_count; ++line) {
        if (!is_label_line(code(robot, line))) continue;
        const int at = robot.source.source_line(line);
        const std::string text = upper_case(robot.source.text(line));
        const std::string_view number = std::string_view(text).substr(1);
        if (!number.empty() && !is_integer_text(number)) {
            found.push_back(
                {at,
                 concat({"\"", text, "\" is label 0: a label is a number with nothing after it"}),
                 "label-text"});
        }
        const auto label = static_cast<std::int16_t>(code(robot, line)[1] - label_marker_offset);
        const int first = labels.find(label);
        if (first != line) {
            found.push_back({at,
                             concat({"label ", std::to_string(label),
                                     " is defined again; jumps go to the first, on line ",
                                     std::to_string(robot.source.source_line(first))}),
                             "label-twice"});
        }
    }
}

void check_number(const Statement::Part& part, int at, std::vector<Diagnostic>& found) {
    if (is_variable(part.operand)) return;
    for (const Useful& u : useful_numbers) {
        if (u.opcode != part.opcode) continue;
        if (part.operand >= u.lowest && part.operand <= u.highest) return;
        // A condition's number is attached to it, an action's follows a space.
        const std::string_view space = op::is_condition(part.opcode) ? "" : " ";
        found.push_back(
            {at,
             concat({std::string(keyword(part.opcode)), space, std::to_string(part.operand), ": ",
                     u.what, " is ", std::to_string(u.lowest), "..", std::to_string(u.highest)}),
             "number-range"});
        return;
    }
}

void check_statements(const Robot& robot, std::vector<Diagnostic>& found) {
    const Labels labels(robot);
    for (int line = 1; line <= robot.line_count; ++line) {
        if (is_label_line(code(robot, line))) continue;
        const Statement s = parse(code(robot, line));
        const int at = robot.source.source_line(line);
        for (const Statement::Part& c : s.conditions)
            check_number(c, at, found);
        if (!s.has_action) continue;
        check_number(s.action, at, found);
        const int opcode = s.action.opcode;
        const bool jumps = opcode == op::goto_ || opcode == op::gosub;
        if (jumps && !is_variable(s.action.operand) && labels.find(s.action.operand) == 0) {
            const std::string label = std::to_string(s.action.operand);
            found.push_back({at,
                             concat({std::string(keyword(opcode)), " ", label,
                                     ": no line defines label ", label, ", so it does nothing"}),
                             "missing-label"});
        }
    }
}

// Where the program can go after a line: the next line (after the last, the first), a jump's
// label line, or line 1 after RESET. A variable jump may go to any label.
std::vector<int> successors(const Robot& robot, const Labels& labels, int line) {
    const int next = line < robot.line_count ? line + 1 : 1;
    if (is_label_line(code(robot, line))) return {next};
    const Statement s = parse(code(robot, line));
    if (!s.has_action) return {next};
    const bool conditional = !s.conditions.empty();
    std::vector<int> to;
    const int opcode = s.action.opcode;
    if (opcode == op::goto_ || opcode == op::gosub) {
        if (is_variable(s.action.operand)) {
            for (int l = 1; l <= robot.line_count; ++l) {
                if (is_label_line(code(robot, l))) to.push_back(l);
            }
            to.push_back(next);
            return to;
        }
        const int target = labels.find(s.action.operand);
        if (target == 0) return {next};
        to.push_back(target);
        // A call comes back to the line after it; a jump that may not happen falls through.
        if (opcode == op::gosub || conditional) to.push_back(next);
        return to;
    }
    if (opcode == op::reset) {
        if (conditional) return {1, next};
        return {1};
    }
    return {next};
}

// Every line some path of the program reaches from the lines in `pending`; a RETURN ends the
// path when `stop_at_return` (the return goes back to where the call came from).
std::vector<bool> reachable(const Robot& robot, const Labels& labels, std::vector<int> pending,
                            bool stop_at_return) {
    std::vector<bool> reached(static_cast<std::size_t>(robot.line_count) + 1, false);
    for (int line : pending)
        reached[static_cast<std::size_t>(line)] = true;
    while (!pending.empty()) {
        const int line = pending.back();
        pending.pop_back();
        if (stop_at_return && !is_label_line(code(robot, line))) {
            const Statement s = parse(code(robot, line));
            if (s.has_action && s.action.opcode == op::return_ && s.conditions.empty()) {
                continue;
            }
        }
        for (int to : successors(robot, labels, line)) {
            if (reached[static_cast<std::size_t>(to)]) continue;
            reached[static_cast<std::size_t>(to)] = true;
            pending.push_back(to);
        }
    }
    return reached;
}

void check_reachable(const Robot& robot, const std::vector<bool>& reached,
                     std::vector<Diagnostic>& found) {
    // One warning for each run of statements that cannot be reached, on its first line.
    for (int line = 1; line <= robot.line_count; ++line) {
        if (reached[static_cast<std::size_t>(line)] || is_label_line(code(robot, line))) continue;
        int more = 0;
        int last = line;
        for (int l = line + 1; l <= robot.line_count && !reached[static_cast<std::size_t>(l)];
             ++l) {
            if (!is_label_line(code(robot, l))) ++more;
            last = l;
        }
        std::string text = "no path of the program reaches this line";
        if (more > 0) text += concat({" nor the ", std::to_string(more), " after it"});
        found.push_back({robot.source.source_line(line), text, "unreachable"});
        line = last;
    }
}

// The jumps of a program: the labels named by number, and whether any jump names a variable
// (which may hold any label).
struct Jumps {
    std::vector<std::int16_t> labels;
    std::vector<int> call_targets;  // label lines a GOSUB goes to
    bool by_variable = false;
    bool calls_by_variable = false;
};

Jumps jumps_of(const Robot& robot, const Labels& labels) {
    Jumps jumps;
    for (int line = 1; line <= robot.line_count; ++line) {
        if (is_label_line(code(robot, line))) continue;
        const Statement s = parse(code(robot, line));
        const int opcode = s.action.opcode;
        if (!s.has_action || (opcode != op::goto_ && opcode != op::gosub)) continue;
        const bool call = opcode == op::gosub;
        if (is_variable(s.action.operand)) {
            jumps.by_variable = true;
            jumps.calls_by_variable = jumps.calls_by_variable || call;
            continue;
        }
        jumps.labels.push_back(s.action.operand);
        const int target = labels.find(s.action.operand);
        if (call && target != 0) jumps.call_targets.push_back(target);
    }
    if (jumps.calls_by_variable) {
        for (int line = 1; line <= robot.line_count; ++line) {
            if (is_label_line(code(robot, line))) jumps.call_targets.push_back(line);
        }
    }
    return jumps;
}

// A label line that the program passes but no jump names: a typing mistake in a GOTO, or a
// jump that was removed. Labels already reported (text after the number, defined twice) and
// labels in code no path reaches are left to those warnings.
void check_unused_labels(const Robot& robot, const Labels& labels, const Jumps& jumps,
                         const std::vector<bool>& reached, std::vector<Diagnostic>& found) {
    if (jumps.by_variable) return;
    for (int line = 1; line <= robot.line_count; ++line) {
        if (!is_label_line(code(robot, line)) || !reached[static_cast<std::size_t>(line)]) continue;
        const std::string text = upper_case(robot.source.text(line));
        const std::string_view number = std::string_view(text).substr(1);
        if (!number.empty() && !is_integer_text(number)) continue;
        const auto label = static_cast<std::int16_t>(code(robot, line)[1] - label_marker_offset);
        if (labels.find(label) != line) continue;
        if (std::find(jumps.labels.begin(), jumps.labels.end(), label) != jumps.labels.end()) {
            continue;
        }
        found.push_back(
            {robot.source.source_line(line),
             concat({"label ", std::to_string(label), " is never used: no GOTO or GOSUB names it"}),
             "unused-label"});
    }
}

// A RETURN that no path from a GOSUB's label comes to finds the return stack empty every time.
void check_returns(const Robot& robot, const Labels& labels, const Jumps& jumps,
                   const std::vector<bool>& reached, std::vector<Diagnostic>& found) {
    const std::vector<bool> called = reachable(robot, labels, jumps.call_targets, true);
    for (int line = 1; line <= robot.line_count; ++line) {
        const auto at = static_cast<std::size_t>(line);
        if (!reached[at] || called[at] || is_label_line(code(robot, line))) continue;
        const Statement s = parse(code(robot, line));
        if (!s.has_action || s.action.opcode != op::return_) continue;
        found.push_back({robot.source.source_line(line),
                         "RETURN: no GOSUB leads here, so it does nothing and the program goes "
                         "on with the next line",
                         "return-without-gosub"});
    }
}

}  // namespace

std::vector<Diagnostic> check_program(const Robot& robot) {
    std::vector<Diagnostic> found;
    check_labels(robot, found);
    check_statements(robot, found);
    if (robot.line_count > 0) {
        const Labels labels(robot);
        const std::vector<bool> reached = reachable(robot, labels, {1}, false);
        const Jumps jumps = jumps_of(robot, labels);
        check_reachable(robot, reached, found);
        check_unused_labels(robot, labels, jumps, reached, found);
        check_returns(robot, labels, jumps, reached, found);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    return found;
}

}  // namespace vx
