#pragma once

namespace vx {

struct Game;

// Watches a match as it is computed, for a statement trace. The engine calls it only when one
// is attached to the Game; it reads the game and never changes it, so a watched match computes
// exactly what an unwatched one does.
class MatchObserver {
  public:
    virtual ~MatchObserver() = default;

    // Whether robot r's statements are reported; asked before each statement it runs.
    virtual bool follows(int r) const = 0;

    // A statement of robot r, compiled line `line`, is about to run.
    virtual void statement_begins(const Game& game, int r, int line) = 0;
    // The condition at word w has been evaluated, with its side effects.
    virtual void condition_tested(const Game& game, int r, int line, int w, bool held) = 0;
    // The action at word w has been carried out.
    virtual void action_done(const Game& game, int r, int line, int w) = 0;
    // The statement is over (a condition failed, its action ran, or it had none).
    virtual void statement_ends(const Game& game, int r, int line) = 0;

    // Robot k's armor went from armor_before to its present value; 0 means destroyed.
    virtual void robot_damaged(const Game& game, int k, int armor_before) = 0;

    // Every robot has had its turn in this tick.
    virtual void tick_ends(const Game& game) = 0;
};

}  // namespace vx
