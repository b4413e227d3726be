#pragma once

#include <vector>

#include "game/observer.h"

namespace vx {

// Several observers of one match, as one: a trace and a replay can watch the same match. Each
// hears of the statements of the robots it follows, and of everything else.
class ObserverList : public MatchObserver {
  public:
    void add(MatchObserver& observer) { observers_.push_back(&observer); }
    bool empty() const { return observers_.empty(); }
    // The one observer the game needs: none, the only one, or this list.
    MatchObserver* attached() {
        if (observers_.empty()) return nullptr;
        return observers_.size() == 1 ? observers_.front() : this;
    }

    bool follows(int r) const override;
    void statement_begins(const Game& game, int r, int line) override;
    void condition_tested(const Game& game, int r, int line, int w, bool held) override;
    void action_done(const Game& game, int r, int line, int w) override;
    void statement_ends(const Game& game, int r, int line) override;
    void robot_damaged(const Game& game, int k, int armor_before, DamageSource source) override;
    void tick_ends(const Game& game) override;
    void match_begins(const Game& game) override;
    void missile_burst(const Game& game, int owner, int slot, double x, double y) override;
    void laser_fired(const Game& game, int r, double x, double y) override;

  private:
    std::vector<MatchObserver*> observers_;
};

}  // namespace vx
