#include "driver/pause_points.h"

namespace vx {

bool PausePoints::take_due(const Game& game) {
    const bool due = due_ || (at_tick_ && game.tick == *at_tick_);
    due_ = false;
    return due;
}

bool PausePoints::follows(int r) const {
    for (const Watched& e : events_) {
        if (e.robot == r && e.kind == PauseEvent::Kind::line) return true;
    }
    return false;
}

void PausePoints::statement_begins(const Game& game, int r, int line) {
    for (const Watched& e : events_) {
        if (e.robot == r && e.kind == PauseEvent::Kind::line &&
            game.robot(r).source.source_line(line) == e.line) {
            due_ = true;
        }
    }
}

void PausePoints::robot_damaged(const Game& game, int k, int armor_before, DamageSource) {
    for (const Watched& e : events_) {
        if (e.robot != k) continue;
        const bool destroyed = armor_before > 0 && !game.robot(k).alive();
        if (e.kind == PauseEvent::Kind::hit || (e.kind == PauseEvent::Kind::death && destroyed)) {
            due_ = true;
        }
    }
}

void PausePoints::tick_ends(const Game& game) {
    for (const Watched& e : events_) {
        const Robot& robot = game.robot(e.robot);
        // The figures start again with each match.
        const std::uint32_t seen = game.tick == 1 ? 0 : shots_seen_[e.robot];
        if (e.kind == PauseEvent::Kind::fire && shots(robot) > seen) due_ = true;
    }
    for (int r = 1; r <= game.robot_count; ++r)
        shots_seen_[r] = shots(game.robot(r));
}

}  // namespace vx
