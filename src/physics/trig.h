#pragma once

namespace vx {

// The engine's own trigonometry: plain IEEE double arithmetic only (no C library call whose last
// bit depends on the platform), so that a match gives the same bits on every machine. Results
// are correctly rounded but where the exact value lies within about 2^-100 of a rounding
// boundary; there they are still the same everywhere.
namespace trig {

double sin(double radians);
double cos(double radians);
double atan(double x);

}  // namespace trig

struct UnitVector {
    double sin;
    double cos;
};

// sin and cos of radians(degrees): from a table for the whole degrees 0..719 (a heading plus a
// turret offset), computed for any other value.
UnitVector heading_vector(double degrees);

}  // namespace vx
