#pragma once

#include <cmath>

namespace vx {

// The arena's angle and distance conventions. Every conversion uses this value of pi so that
// headings, turrets, scans and beams agree to the last bit.
constexpr double arena_pi = 3.1415926535;

// Degrees (clockwise from up) to radians.
inline double radians(double degrees) {
    return degrees / 180.0 * arena_pi;
}

// Euclidean distance between two arena points.
inline double distance(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return std::sqrt(dy * dy + dx * dx);
}

// The arena is the square 0..1000 on both axes.
constexpr double arena_low = 0.0;
constexpr double arena_high = 1000.0;

}  // namespace vx
