#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/pause_event.h"
#include "game/game.h"
#include "game/observer.h"

namespace vx {

// The moments a run plays to at full speed and then pauses at: tick N of every match, and every
// tick in which a robot is hit, destroyed, fires (a missile or the laser) or runs a line of its
// file. Events are seen as an observer of the match.
class PausePoints : public MatchObserver {
  public:
    struct Watched {
        int robot;
        PauseEvent::Kind kind;
        int line;
    };

    PausePoints(std::optional<std::uint32_t> at_tick, std::vector<Watched> events)
        : at_tick_(at_tick), events_(std::move(events)) {}

    // Whether a moment to pause at is still to come in this match: until then it plays at full
    // speed.
    bool ahead(const Game& game) const {
        return !events_.empty() || (at_tick_ && game.tick <= *at_tick_);
    }
    // True once at the end of a tick that is such a moment.
    bool take_due(const Game& game);

    bool follows(int r) const override;
    void statement_begins(const Game& game, int r, int line) override;
    void robot_damaged(const Game& game, int k, int armor_before, DamageSource source) override;
    void tick_ends(const Game& game) override;

  private:
    static std::uint32_t shots(const Robot& robot) {
        return robot.stats.missiles_fired + robot.stats.laser_shots;
    }

    std::optional<std::uint32_t> at_tick_;
    std::vector<Watched> events_;
    bool due_ = false;
    // Each robot's shots at the last tick's end, to see a new one.
    std::uint32_t shots_seen_[max_robots + 1] = {};
};

}  // namespace vx
