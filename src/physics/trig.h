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
// atan(x) within atan_estimate_error * |atan(x)| (a few ulps), for about a third of atan's work:
// for a decision that the last bits of atan(x) cannot change.
double atan_estimate(double x);
constexpr double atan_estimate_error = 0x1p-49;

}  // namespace trig

struct UnitVector {
    double sin;
    double cos;
};

// sin and cos of radians(degrees): from a table for the whole degrees 0..719 (a heading plus a
// turret offset), computed for any other value.
UnitVector heading_vector(double degrees);

}  // namespace vx
