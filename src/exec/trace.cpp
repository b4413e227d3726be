#include "exec/trace.h"
#include "support/concat.h"

#include <string_view>

#include "lang/compile_hint.h"

namespace vx {

void StatementTrace::follow(int r) {
    if (r >= 1 && r <= max_robots) followed_[static_cast<std::size_t>(r)] = true;
}

bool StatementTrace::follows(int r) const {
    return r >= 1 && r <= max_robots && followed_[static_cast<std::size_t>(r)];
}

std::string StatementTrace::heading(const Game& game, int r) const {
    const std::string match = numbered_ ? std::to_string(game.match_number) + ":" : "";
    return concat(
        {match, std::to_string(game.tick), " #", std::to_string(r), " ", shown_name(game, r)});
}

// A robot's name never changes during a run: it is made visible once.
const std::string& StatementTrace::shown_name(const Game& game, int r) const {
    std::string& shown = shown_names_[static_cast<std::size_t>(r)];
    if (shown.empty()) shown = visible(game.robot(r).name);
    return shown;
}

void StatementTrace::note_match(const Game& game) {
    if (game.match_number == match_) return;
    match_ = game.match_number;
    out_ << concat({"Match #", std::to_string(match_), "\n"});
}

void StatementTrace::statement_begins(const Game& game, int r, int line) {
    if (!in_ticks(game)) return;
    note_match(game);
    const Robot& robot = game.robot(r);
    in_statement_ = true;
    start_ = state_of(robot);
    last_ = start_;
    statement_ = heading(game, r) + " L" + std::to_string(robot.source.source_line(line)) + " " +
                 visible(robot.source.text(line));
}

void StatementTrace::condition_tested(const Game& game, int r, int line, int w, bool held) {
    if (!in_statement_) return;
    const RobotState now = state_of(game.robot(r));
    const CodeLine& code = game.robot(r).code[static_cast<std::size_t>(line)];
    statement_ += concat({" | ", condition_outcome(game, r, code, w, held, last_, now)});
    last_ = now;
}

void StatementTrace::action_done(const Game& game, int r, int line, int w) {
    if (!in_statement_) return;
    const RobotState now = state_of(game.robot(r));
    const CodeLine& code = game.robot(r).code[static_cast<std::size_t>(line)];
    statement_ += concat({" | ", action_outcome(game, r, code, w, last_, now)});
    last_ = now;
}

void StatementTrace::statement_ends(const Game& game, int r, int) {
    if (!in_statement_) return;
    const std::string changes = variable_changes(start_, state_of(game.robot(r)));
    if (!changes.empty()) statement_ += concat({" | ", changes});
    out_ << concat({statement_, "\n", events_});
    events_.clear();
    in_statement_ = false;
}

// The robot hit, and the robot credited with the blow, each get a line when followed:
//   "6 #2 Rammer hit by #1 Sniper (missile): -12, armor 88" and
//   "6 #1 Sniper hits #2 Rammer (missile): -12, armor 88".
void StatementTrace::robot_damaged(const Game& game, int k, int armor_before, DamageSource source) {
    const int attacker = source.credited(k, game.robot_count);
    if ((!follows(k) && !follows(attacker)) || !in_ticks(game)) return;
    note_match(game);
    const Robot& robot = game.robot(k);
    const std::string blow =
        concat({" (", cause_name(source.cause), "): -", std::to_string(armor_before - robot.armor),
                ", armor ", std::to_string(robot.armor), "\n"});
    const std::string by =
        attacker == 0
            ? ""
            : concat({" by #", std::to_string(attacker), " ", shown_name(game, attacker)});
    if (follows(k)) {
        std::string line = concat({heading(game, k), " hit", by, blow});
        if (!robot.alive()) line += concat({heading(game, k), " destroyed\n"});
        write_event(line);
    }
    if (follows(attacker)) {
        write_event(concat({heading(game, attacker), " hits #", std::to_string(k), " ",
                            shown_name(game, k), blow}));
    }
}

void StatementTrace::write_event(const std::string& line) {
    // A hit in the middle of a statement (its own laser, DESTRUCT) follows the statement's line.
    if (in_statement_) {
        events_ += line;
    } else {
        out_ << line;
    }
}

void StatementTrace::tick_ends(const Game& game) {
    if (!in_ticks(game)) return;
    note_match(game);
    // A wreck's last word is the line that reported its destruction.
    for (int r = 1; r <= game.robot_count; ++r) {
        if (follows(r) && game.robot(r).alive()) {
            out_ << concat({heading(game, r), " ", robot_summary(game, r), "\n"});
        }
    }
    out_.flush();
}

}  // namespace vx
