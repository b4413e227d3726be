#pragma once

#include <cmath>

#include "physics/trig.h"

namespace vx {

// Euclidean distance between two arena points.
inline double distance(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return std::sqrt(dy * dy + dx * dx);
}

// Whether two arena points are less than `limit` apart: the same answer as comparing distance()
// with the limit, found without the square root unless the points lie within a hair of it.
inline bool closer_than(double x1, double y1, double x2, double y2, double limit) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double squared = dy * dy + dx * dx;
    const double limit_squared = limit * limit;
    if (squared < limit_squared * (1.0 - 1e-9)) return true;
    if (squared > limit_squared * (1.0 + 1e-9)) return false;
    return std::sqrt(squared) < limit;
}

// The arena is the square 0..1000 on both axes.
constexpr double arena_low = 0.0;
constexpr double arena_high = 1000.0;

}  // namespace vx
