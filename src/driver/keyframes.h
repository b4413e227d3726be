#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/game.h"
#include "game/random.h"
#include "graphics/graphics.h"

namespace vx {

// One moment of a match: everything the rest of the match follows from, and the picture.
struct KeyFrame {
    std::uint32_t tick = 0;
    std::vector<Robot> robots;  // 0..robot_count
    std::int16_t alive_count = 0;
    std::uint16_t status_counter = 0;
    std::uint16_t pace_counter = 0;
    RandomPlace random;
    // The screen's pixels as runs (count, colour), and the drawing state; empty without graphics.
    std::vector<std::uint8_t> screen_runs;
    ScreenState drawing;
};

// Moments of the match being watched, kept while it is played forward, so that an earlier tick
// is found by replaying from the nearest moment before it instead of from the match's start.
// A moment is kept every `spacing()` ticks; when `most_kept` are held, every other one goes and
// the spacing doubles, so that memory stays bounded however long the match lasts.
class KeyFrames {
  public:
    // At most some 40 MB with six robots, and a replay of at most 2048 ticks up to tick 1,048,576.
    static constexpr std::size_t most_kept = 512;
    static constexpr std::uint32_t first_spacing = 1024;

    // The match has started: its robots are placed and its frame is drawn.
    void match_started(const Game& game);
    // After a tick played forward.
    void tick_played(const Game& game) {
        if (game.tick % spacing_ == 0 && game.tick > last_tick()) keep(game);
    }
    // Leaves `game` exactly as its match was after `tick` ticks (no later than now): robots,
    // counters, the generator's place and the picture, found by replaying unseen.
    void go_back_to(Game& game, std::uint32_t tick) const;

    std::uint32_t spacing() const { return spacing_; }
    std::size_t kept() const { return frames_.size(); }

  private:
    void keep(const Game& game);
    std::uint32_t last_tick() const { return frames_.empty() ? 0 : frames_.back().tick; }

    std::vector<KeyFrame> frames_;
    std::uint32_t spacing_ = first_spacing;
};

}  // namespace vx
