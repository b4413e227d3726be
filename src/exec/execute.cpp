#include "exec/execute.h"

#include <cmath>

#include "exec/actions.h"
#include "exec/conditions.h"
#include "exec/statement.h"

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

// Halves away from zero: 12.5 reads 13.
std::int16_t rounded(double v) {
    return static_cast<std::int16_t>(std::round(v));
}

// The statement's conditions while they hold, then its action. A watched statement tells the
// observer each step; the unwatched one is compiled without a trace of that.
template <bool watched>
void run_statement(Game& game, int r, int line, int w) {
    MatchObserver* const observer = watched ? game.observer : nullptr;
    const CodeLine& code = game.robot(r).code[static_cast<std::size_t>(line)];
    if constexpr (watched) observer->statement_begins(game, r, line);
    bool holds = true;
    while (holds && w <= words_per_line && is_condition(code[w])) {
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

std::int16_t operand_value(Game& game, int r, std::int16_t w) {
    Robot& robot = game.robot(r);
    robot.variable(letter_position('D')) = robot.heading;
    robot.variable(letter_position('S')) = robot.speed;
    robot.variable(letter_position('H')) = robot.heat;
    robot.variable(letter_position('X')) = rounded(robot.x);
    robot.variable(letter_position('Y')) = rounded(robot.y);
    // Words above Z name no variable and read as the number they hold.
    if (w < first_variable_word || w > last_variable_word) return w;
    return robot.variable(w - variable_word_base);
}

}  // namespace vx
