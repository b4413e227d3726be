#pragma once

#include "game/robot_stats.h"

namespace vx {

struct Game;

// Watches a match as it is computed, for a statement trace or a replay. The engine calls it only
// when one is attached to the Game; it reads the game and never changes it, so a watched match
// computes exactly what an unwatched one does.
class MatchObserver {
  public:
    virtual ~MatchObserver() = default;

    // Whether robot r's statements are reported; asked before each statement it runs.
    virtual bool follows(int r) const = 0;

    // A statement of robot r, compiled line `line`, is about to run.
    virtual void statement_begins(const Game& game, int r, int line) = 0;
    // The condition at word w has been evaluated, with its side effects. Only a trace needs the
    // steps of a statement: the others watch its start alone.
    virtual void condition_tested(const Game&, int /*r*/, int /*line*/, int /*w*/, bool /*held*/) {}
    // The action at word w has been carried out.
    virtual void action_done(const Game&, int /*r*/, int /*line*/, int /*w*/) {}
    // The statement is over (a condition failed, its action ran, or it had none).
    virtual void statement_ends(const Game&, int /*r*/, int /*line*/) {}

    // Robot k's armor went from armor_before to its present value (0: destroyed) by a blow of
    // `source`.
    virtual void robot_damaged(const Game& game, int k, int armor_before, DamageSource source) = 0;

    // Every robot has had its turn in this tick.
    virtual void tick_ends(const Game& game) = 0;

    // The moments a picture shows but the robots' state does not keep; only a replay needs them.
    // The match's robots are placed and its tick count is 0.
    virtual void match_begins(const Game&) {}
    // Missile `slot` of robot `owner` bursts at (x, y), before its blast does any damage.
    virtual void missile_burst(const Game&, int /*owner*/, int /*slot*/, double /*x*/,
                               double /*y*/) {}
    // Robot r's laser beam reaches from the robot to (x, y), before its blast does any damage.
    virtual void laser_fired(const Game&, int /*r*/, double /*x*/, double /*y*/) {}
};

}  // namespace vx
