#include "window/frame_pacer.h"

#include <algorithm>

namespace vx {

namespace {

constexpr double cost_fading = 0.9;

}  // namespace

bool FramePacer::after_drawing(double now_ms) {
    unshown_ = true;
    return frame_due(now_ms);
}

bool FramePacer::in_wait(double now_ms, const IdleTime& wait) const {
    if (!unshown_ || cost_ms_ + spare_ms > wait.left_ms) return false;
    return seen(wait) || frame_due(now_ms);
}

void FramePacer::shown(double start_ms, double end_ms) {
    unshown_ = false;
    ever_shown_ = true;
    last_ms_ = end_ms;
    cost_ms_ = std::max(end_ms - start_ms, cost_ms_ * cost_fading);
}

}  // namespace vx
