#pragma once

#include "platform/clock.h"

namespace vx {

// When a window shows the screen: at most once a frame (about 60 times a second) while the
// battle draws, at once in a wait long enough to be seen, and inside a wait only when showing
// fits in what is left of it, so that every wait keeps its own length.
class FramePacer {
  public:
    static constexpr double frame_ms = 16.0;
    static constexpr double seen_wait_ms = 50.0;

    // Waits this long are the player's to watch; shorter ones belong to the effects of a tick.
    static bool seen(const IdleTime& wait) { return wait.wait_ms >= seen_wait_ms; }

    // The screen changed at `now_ms`: whether to show it at once.
    bool after_drawing(double now_ms);
    // Whether to show the screen at `now_ms`, inside a wait.
    bool in_wait(double now_ms, const IdleTime& wait) const;
    // The screen was shown from `start_ms` to `end_ms`.
    void shown(double start_ms, double end_ms);
    // The window needs the screen again (exposed, resized).
    void changed() { unshown_ = true; }

  private:
    static constexpr double spare_ms = 0.5;

    bool frame_due(double now_ms) const { return !ever_shown_ || now_ms - last_ms_ >= frame_ms; }

    bool unshown_ = false;
    bool ever_shown_ = false;
    double last_ms_ = 0;
    double cost_ms_ = 0;  // what showing takes: the slowest of late, fading
};

}  // namespace vx
