#pragma once

#include <array>
#include <ostream>
#include <string>

#include "exec/trace_text.h"
#include "lang/game.h"

namespace vx {

// A statement trace of some robots: a line for every statement they run, a line per tick with
// their state, and a line for each hit they take or deal and for their destruction. Attach it
// with `game.observer = &trace;` before a match (any match loop that calls tick_ends after each
// tick, interactive or not). Each line reaches the stream whole, in one insertion, so that an
// unbuffered stream (standard error) writes no half line; the stream is flushed after each tick.
//
//   152 #1 Sniper L27 IF ENEMY FIRE | ENEMY held (scan 212.4) | FIRE: missile in slot 2
class StatementTrace : public MatchObserver {
  public:
    explicit StatementTrace(std::ostream& out) : out_(out) {}

    // Robot r (1..6) is followed from now on.
    void follow(int r);
    // Only ticks first..last of each match are traced.
    void limit_ticks(std::uint32_t first, std::uint32_t last) {
        first_tick_ = first;
        last_tick_ = last;
    }
    // Every line names its match first, for a run of several matches.
    void number_matches(bool numbered) { numbered_ = numbered; }

    bool follows(int r) const override;
    void statement_begins(const Game& game, int r, int line) override;
    void condition_tested(const Game& game, int r, int line, int w, bool held) override;
    void action_done(const Game& game, int r, int line, int w) override;
    void statement_ends(const Game& game, int r, int line) override;
    void robot_damaged(const Game& game, int k, int armor_before, DamageSource source) override;
    void tick_ends(const Game& game) override;

  private:
    bool in_ticks(const Game& game) const {
        return game.tick >= first_tick_ && game.tick <= last_tick_;
    }
    // "152 #1 Sniper": the tick and the robot every line starts with; in a run of several
    // matches the match comes first, "3:152 #1 Sniper".
    std::string heading(const Game& game, int r) const;
    const std::string& shown_name(const Game& game, int r) const;
    // A line that names the match when a new one has begun.
    void note_match(const Game& game);
    // An event line: within a statement it follows the statement's line.
    void write_event(const std::string& line);

    std::ostream& out_;
    std::array<bool, max_robots + 1> followed_{};
    int match_ = 0;
    std::uint32_t first_tick_ = 0;
    std::uint32_t last_tick_ = UINT32_MAX;
    bool numbered_ = false;
    mutable std::array<std::string, max_robots + 1> shown_names_;

    // The statement being run: its state at the start, after the last step, and its parts.
    bool in_statement_ = false;
    RobotState start_;
    RobotState last_;
    std::string statement_;
    std::string events_;  // hits during the statement, written after its line
};

}  // namespace vx
