#include "exec/execute.h"

#include <cstdint>

#include "exec/actions.h"
#include "exec/conditions.h"
#include "exec/statement.h"
#include "game/game.h"
#include "lang/opcodes.h"

namespace vx {

namespace {

constexpr int heat_limit = 400;

bool is_label_line(const Robot& robot, int line) {
    return robot.code[static_cast<std::size_t>(line)][1] >= label_marker_offset;
}

void advance_line(Robot& robot) {
    robot.program_counter = static_cast<std::int16_t>(robot.program_counter + 1);
    if (robot.program_counter > robot.line_count) robot.program_counter = 1;
}

// One round: the next line, past any label lines, is executed. A program of nothing but
// labels comes back to where it started and runs nothing.
void run_round(Game& game, int r) {
    Robot& robot = game.robot(r);
    advance_line(robot);
    for (int skipped = 0; is_label_line(robot, robot.program_counter) && skipped < robot.line_count;
         ++skipped) {
        advance_line(robot);
    }
    if (!is_label_line(robot, robot.program_counter)) {
        execute_statement(game, r, robot.program_counter, 1);
    }
}

// Halves away from zero: 12.5 reads 13, -12.5 reads -13; as std::round gives it, without a call
// into the maths library on every read. The part after the point is exact for any |v| below
// 2^31, far beyond the arena.
std::int16_t rounded(double v) {
    const auto whole = static_cast<std::int32_t>(v);  // toward zero
    const double rest = v - whole;
    return static_cast<std::int16_t>(whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0));
}

// The statement's conditions while they hold, then its action. A watched statement tells the
// observer each step; the unwatched one is compiled without a trace of that.
template <bool watched>
void run_statement(Game& game, int r, int line, int w) {
    MatchObserver* const observer = watched ? game.observer : nullptr;
    const CodeLine& code = game.robot(r).code[static_cast<std::size_t>(line)];
    if constexpr (watched) observer->statement_begins(game, r, line);
    bool holds = true;
    while (holds && w <= words_per_line && op::is_condition(code[w])) {
        const int taken = evaluate_condition(game, r, code, w);
        if constexpr (watched) observer->condition_tested(game, r, line, w, taken != 0);
        holds = taken != 0;
        w += taken;
    }
    // Conditions that fill the line to its end leave no action to run.
    if (holds && w <= words_per_line) {
        perform_action(game, r, code, w);
        if constexpr (watched) observer->action_done(game, r, line, w);
    }
    if constexpr (watched) observer->statement_ends(game, r, line);
}

}  // namespace

void execution_phase(Game& game, int r) {
    Robot& robot = game.robot(r);
    robot.system_variables_current = false;  // the robot moved since its last turn
    if (robot.reload_ticks > 0) --robot.reload_ticks;
    if (robot.delay_ticks > 0) {
        --robot.delay_ticks;
        return;
    }
    if (robot.heat > heat_limit) return;
    // Nothing is checked between rounds: a delay, heat or destruction takes effect next tick.
    for (int round = 0; round < game.settings.lines_per_tick; ++round)
        run_round(game, r);
}

void execute_statement(Game& game, int r, int line, int w) {
    if (game.observer != nullptr && game.observer->follows(r)) [[unlikely]] {
        run_statement<true>(game, r, line, w);
    } else {
        run_statement<false>(game, r, line, w);
    }
}

// Within a turn the robot's heading, speed and position stay as they are (only its motion,
// after the turn, moves it), so D, S, X and Y are copied in once a turn: at the first read, and
// again after a RESET cleared them or ADD or SUBTRACT stored into one. Heat rises with every
// shot, so H is copied at every read.
void refresh_system_variables(Robot& robot) {
    robot.variable(letter_position('H')) = robot.heat;
    if (robot.system_variables_current) return;
    robot.variable(letter_position('D')) = robot.heading;
    robot.variable(letter_position('S')) = robot.speed;
    robot.variable(letter_position('X')) = rounded(robot.x);
    robot.variable(letter_position('Y')) = rounded(robot.y);
    robot.system_variables_current = true;
}

std::int16_t operand_value(Game& game, int r, std::int16_t w) {
    Robot& robot = game.robot(r);
    refresh_system_variables(robot);
    // Words above Z name no variable and read as the number they hold.
    if (w < first_variable_word || w > last_variable_word) return w;
    return variable_value(robot, w - variable_word_base);
}

std::int16_t variable_value(const Robot& robot, int letter) {
    switch (letter) {
        case letter_position('D'):
            return robot.heading;
        case letter_position('S'):
            return robot.speed;
        case letter_position('H'):
            return robot.heat;
        case letter_position('X'):
            return rounded(robot.x);
        case letter_position('Y'):
            return rounded(robot.y);
        default:
            return robot.variable(letter);
    }
}

}  // namespace vx
