#include "physics/trig.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "lang/angles.h"
#include "physics/trig_tables.h"

// Everything here is +, -, *, / and exact scalings by powers of two, each rounded once: the
// build turns floating-point contraction off, so no compiler fuses them into FMA.

namespace vx {

namespace {

using trig_tables::DoubleDouble;

// --- Double-double arithmetic (a value hi + lo carrying about 106 bits) --------------------

DoubleDouble two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Needs |a| >= |b| or a == 0.
DoubleDouble fast_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// Splits a into two halves of 26 bits whose products are exact.
DoubleDouble split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

DoubleDouble two_product(double a, double b) {
    const double p = a * b;
    const DoubleDouble x = split(a);
    const DoubleDouble y = split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

DoubleDouble add(DoubleDouble a, DoubleDouble b) {
    DoubleDouble s = two_sum(a.hi, b.hi);
    s.lo += a.lo + b.lo;
    return fast_two_sum(s.hi, s.lo);
}

DoubleDouble negate(DoubleDouble a) {
    return {-a.hi, -a.lo};
}

DoubleDouble multiply(DoubleDouble a, DoubleDouble b) {
    DoubleDouble p = two_product(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return fast_two_sum(p.hi, p.lo);
}

double rounded(DoubleDouble a) {
    return a.hi + a.lo;
}

// --- sin and cos ------------------------------------------------------------------------------

// x = quarter_turns * pi/2 + rest, |rest| <= pi/4 (a hair more at most).
struct Reduced {
    unsigned quarter_turns;
    DoubleDouble rest;
};

constexpr int window_words = 8;
constexpr int product_words = window_words + 2;

// Payne and Hanek's reduction: x * 2/pi with only the bits of 2/pi that matter for the result
// modulo 4, multiplied in integers; good to about 2^-107 of the remainder for every double.
Reduced reduce_large(double x) {
    std::uint64_t bits;  // std::bit_cast is missing from some standard libraries still in use
    std::memcpy(&bits, &x, sizeof bits);
    const std::uint64_t mantissa =
        (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int exponent =
        static_cast<int>((bits >> 52) & 0x7ff) - 1075;  // x = mantissa * 2^exponent
    // Bits of 2/pi at positions <= exponent - 2 only add multiples of 4.
    const int first_word = exponent >= 2 ? (exponent - 2) / 32 : 0;

    // product = mantissa * the window of 2/pi, least significant word first.
    std::uint32_t product[product_words] = {};
    const std::uint32_t m[2] = {static_cast<std::uint32_t>(mantissa),
                                static_cast<std::uint32_t>(mantissa >> 32)};
    for (int j = 0; j < window_words; ++j) {
        const std::uint64_t w =
            trig_tables::two_over_pi[static_cast<std::size_t>(first_word + window_words - 1 - j)];
        std::uint64_t carry = 0;
        for (int k = 0; k < 2; ++k) {
            const std::uint64_t t = w * m[k] + product[j + k] + carry;
            product[j + k] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        for (int k = j + 2; carry != 0 && k < product_words; ++k) {
            const std::uint64_t t = std::uint64_t{product[k]} + carry;
            product[k] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
    }

    // The value is product * 2^-fraction_bits.
    const int fraction_bits = 32 * (first_word + window_words) - exponent;
    auto bit = [&](int i) { return (product[i / 32] >> (i % 32)) & 1u; };
    unsigned quarter_turns = (bit(fraction_bits + 1) << 1) | bit(fraction_bits);
    // Keep the fraction alone; past one half, take the next quarter turn and the fraction's
    // complement (exactly, in integers: the remainder may be tiny).
    const int top = fraction_bits / 32;
    product[top] &= (std::uint32_t{1} << (fraction_bits % 32)) - 1;
    for (int k = top + 1; k < product_words; ++k)
        product[k] = 0;
    const bool past_half = bit(fraction_bits - 1) != 0;
    if (past_half) {
        ++quarter_turns;
        std::uint64_t borrow = 0;
        for (int k = 0; k <= top; ++k) {
            const std::uint64_t whole = k == top ? (std::uint64_t{1} << (fraction_bits % 32)) : 0;
            const std::uint64_t t = whole - product[k] - borrow;
            product[k] = static_cast<std::uint32_t>(t);
            borrow = (t >> 63) & 1u;
        }
    }
    DoubleDouble fraction{0.0, 0.0};
    for (int k = 0; k <= top; ++k)
        fraction = add(fraction,
                       {std::ldexp(static_cast<double>(product[k]), 32 * k - fraction_bits), 0.0});
    DoubleDouble rest = multiply(fraction, trig_tables::half_pi);
    if (past_half) rest = negate(rest);
    return {quarter_turns & 3u, rest};
}

constexpr double quarter_pi = 0x1.921fb54442d18p-1;

Reduced reduce(double x) {
    if (std::fabs(x) <= quarter_pi) return {0, {x, 0.0}};
    Reduced r = reduce_large(std::fabs(x));
    if (x < 0) r = {(4 - r.quarter_turns) & 3u, negate(r.rest)};
    return r;
}

// Taylor series in double-double; |r| <= pi/4 needs terms up to r^29 for 106 bits.
constexpr int last_sine_term = 29;

DoubleDouble sine_series(DoubleDouble r) {
    const DoubleDouble r2 = multiply(r, r);
    DoubleDouble sum{0.0, 0.0};
    for (int n = last_sine_term; n >= 1; n -= 2) {
        DoubleDouble c = trig_tables::inverse_factorials[static_cast<std::size_t>(n)];
        if ((n / 2) % 2 == 1) c = negate(c);
        sum = add(multiply(sum, r2), c);
    }
    return multiply(sum, r);
}

DoubleDouble cosine_series(DoubleDouble r) {
    const DoubleDouble r2 = multiply(r, r);
    DoubleDouble sum{0.0, 0.0};
    for (int n = last_sine_term - 1; n >= 0; n -= 2) {
        DoubleDouble c = trig_tables::inverse_factorials[static_cast<std::size_t>(n)];
        if ((n / 2) % 2 == 1) c = negate(c);
        sum = add(multiply(sum, r2), c);
    }
    return sum;
}

// sin(x + quarter_turns * pi/2) from the series.
double sine_turned(const Reduced& r, unsigned extra_turns) {
    switch ((r.quarter_turns + extra_turns) & 3u) {
        case 0:
            return rounded(sine_series(r.rest));
        case 1:
            return rounded(cosine_series(r.rest));
        case 2:
            return -rounded(sine_series(r.rest));
        default:
            return -rounded(cosine_series(r.rest));
    }
}

// --- atan ---------------------------------------------------------------------------------------

// The scan calls atan more than anything else here: its common path is inlined whole.
#if defined(__GNUC__)
#define VX_INLINE inline __attribute__((always_inline))
#else
#define VX_INLINE inline
#endif

// atan(x) = base + sign * atan(t), t = numerator / denominator, |t| <= 2^-6; t to about 80
// bits, for the fast series.
struct AtanSplit {
    DoubleDouble base;
    double sign;
    double numerator;
    DoubleDouble denominator;
    DoubleDouble t;
};

// a * b exactly when b has at most 26 significant bits.
VX_INLINE DoubleDouble two_product_short(double a, double b) {
    const double p = a * b;
    const DoubleDouble x = split(a);
    return {p, (x.hi * b - p) + x.lo * b};
}

// numerator / denominator to about 80 bits, with a single division: a first quotient cut to 26
// bits, whose products with the denominator are exact, and the rest of the numerator divided.
VX_INLINE DoubleDouble quotient(double numerator, DoubleDouble denominator) {
    const double inverse = 1.0 / denominator.hi;
    const double q = split(numerator * inverse).hi;
    const DoubleDouble d = split(denominator.hi);
    const double rest = ((numerator - q * d.hi) - q * d.lo) - q * denominator.lo;
    return fast_two_sum(q, rest * inverse);
}

// The same to about 104 bits, with two divisions.
DoubleDouble precise_quotient(double numerator, DoubleDouble denominator) {
    const double q = numerator / denominator.hi;
    const DoubleDouble qd = two_product(q, denominator.hi);
    const double rest = ((numerator - qd.hi) - qd.lo) - q * denominator.lo;
    return fast_two_sum(q, rest / denominator.hi);
}

VX_INLINE AtanSplit atan_split(DoubleDouble base, double sign, double numerator,
                               DoubleDouble denominator) {
    return {base, sign, numerator, denominator, quotient(numerator, denominator)};
}

constexpr double lowest_split = 0x1p-8;   // 2^atan_lowest_exponent
constexpr double highest_split = 0x1p+8;  // past the last binade of the table

// x's slot of the table, 2^-8 <= x < 2^8: its exponent and the top five bits of its mantissa.
struct Slot {
    double middle;  // 6 significant bits
    const DoubleDouble& atan_of_middle;
};

VX_INLINE Slot slot_of(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    constexpr int slot_shift = 52 - 5;
    const std::uint64_t slot = bits >> slot_shift;
    const std::uint64_t middle_bits = (slot << slot_shift) | (std::uint64_t{1} << (slot_shift - 1));
    double middle;
    std::memcpy(&middle, &middle_bits, sizeof middle);
    constexpr std::uint64_t first_slot =
        std::uint64_t{1023 + trig_tables::atan_lowest_exponent} * trig_tables::atan_slots;
    return {middle, trig_tables::atan_middles[static_cast<std::size_t>(slot - first_slot)]};
}

// Around the middle c of x's slot: atan(x) = atan(c) + atan((x - c) / (1 + x c)); x - c is
// exact.
VX_INLINE AtanSplit split_in_table(double x) {
    const Slot slot = slot_of(x);
    const double c = slot.middle;
    const DoubleDouble cx = two_product_short(x, c);
    // Exact although cx may exceed 1: 1 is a whole multiple of cx's ulp (cx < 2^16).
    const DoubleDouble denominator = fast_two_sum(1.0, cx.hi);
    return atan_split(slot.atan_of_middle, 1.0, x - c, {denominator.hi, denominator.lo + cx.lo});
}

// The odd series to t^11 in double: enough for all but about one input in a thousand, which
// the rounding test sends to the slow series.
constexpr double fast_error = 0x1p-63;

double atan_slow(const AtanSplit& s);

VX_INLINE double atan_of_split(const AtanSplit& s) {
    const double t = s.t.hi;
    const double t2 = t * t;
    const double tail = t * t2 *
                        (-0x1.5555555555555p-2 +
                         t2 * (0x1.999999999999ap-3 +
                               t2 * (-0x1.2492492492492p-3 +
                                     t2 * (0x1.c71c71c71c71cp-4 + t2 * -0x1.745d1745d1746p-4))));
    const DoubleDouble head = two_sum(s.base.hi, s.sign * t);
    const double low = head.lo + (s.base.lo + s.sign * (s.t.lo + tail));
    const double error = head.hi * fast_error;  // head.hi > 0
    const double result = head.hi + low;
    if (head.hi + (low + error) == head.hi + (low - error)) return result;
    return atan_slow(s);
}

// The odd series to t^19 in double-double, of t to 104 bits.
double atan_slow(const AtanSplit& s) {
    const DoubleDouble t = precise_quotient(s.numerator, s.denominator);
    const DoubleDouble t2 = multiply(t, t);
    DoubleDouble sum{0.0, 0.0};
    const int last = static_cast<int>(trig_tables::odd_reciprocals.size()) - 1;
    for (int k = last; k >= 0; --k) {
        DoubleDouble c = trig_tables::odd_reciprocals[static_cast<std::size_t>(k)];
        if (k % 2 == 1) c = negate(c);
        sum = add(multiply(sum, t2), c);
    }
    DoubleDouble a = multiply(sum, t);
    if (s.sign < 0) a = negate(a);
    return rounded(add(s.base, a));
}

// atan(t) for |t| <= 2^-6 in plain double: the next term, t^9/9, is below 2^-57 of t.
VX_INLINE double odd_series_short(double t) {
    const double t2 = t * t;
    return t +
           t * t2 *
               (-0x1.5555555555555p-2 + t2 * (0x1.999999999999ap-3 + t2 * -0x1.2492492492492p-3));
}

// Every x >= 0 outside the table's binades, and NaN.
double atan_outside_table(double x) {
    if (!(x < 0x1p60))
        return std::isnan(x) ? x : trig_tables::half_pi.hi;  // pi/2 - 1/x rounds to it
    if (x < 0x1p-27) return x;  // x^3/3 is below half an ulp of x (and keeps a zero's sign)
    if (x < lowest_split) return atan_of_split(atan_split({0.0, 0.0}, 1.0, x, {1.0, 0.0}));
    // atan(x) = pi/2 - atan(1/x)
    return atan_of_split(atan_split(trig_tables::half_pi, -1.0, 1.0, {x, 0.0}));
}

}  // namespace

namespace trig {

double sin(double radians) {
    if (!std::isfinite(radians)) return radians - radians;
    if (radians == 0.0) return radians;  // keeps the sign of a zero
    return sine_turned(reduce(radians), 0);
}

double cos(double radians) {
    if (!std::isfinite(radians)) return radians - radians;
    return sine_turned(reduce(radians), 1);
}

double atan(double x) {
    const double a = std::fabs(x);
    const double result = a >= lowest_split && a < highest_split ? atan_of_split(split_in_table(a))
                                                                 : atan_outside_table(a);
    return std::copysign(result, x);
}

double atan_estimate(double x) {
    const double a = std::fabs(x);
    double result;
    if (a >= lowest_split && a < highest_split) {
        const Slot slot = slot_of(a);
        const double c = slot.middle;
        result = slot.atan_of_middle.hi + odd_series_short((a - c) / (1.0 + a * c));
    } else if (a < lowest_split) {
        result = odd_series_short(a);
    } else if (a < 0x1p60) {
        result = trig_tables::half_pi.hi - odd_series_short(1.0 / a);
    } else {
        result = std::isnan(a) ? a : trig_tables::half_pi.hi;
    }
    return std::copysign(result, x);
}

}  // namespace trig

UnitVector heading_vector(double degrees) {
    if (!std::signbit(degrees) && degrees < trig_tables::whole_degrees) {
        const int d = static_cast<int>(degrees);
        if (d == degrees) {
            const trig_tables::SinCos& v = trig_tables::degrees[static_cast<std::size_t>(d)];
            return {v.sin, v.cos};
        }
    }
    const double a = radians(degrees);
    return {trig::sin(a), trig::cos(a)};
}

}  // namespace vx
