#pragma once

namespace vx {

// Every conversion of degrees uses this value of pi, so that headings, turrets, scans, beams and
// drawings agree to the last bit.
constexpr double arena_pi = 3.1415926535;

// Degrees (clockwise from up) to radians.
inline double radians(double degrees) {
    return degrees / 180.0 * arena_pi;
}

}  // namespace vx
