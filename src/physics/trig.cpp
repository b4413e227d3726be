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

DoubleDouble divide(DoubleDouble a, DoubleDouble b) {
    const double q = a.hi / b.hi;
    const DoubleDouble qb = two_product(q, b.hi);
    const double rest = (((a.hi - qb.hi) - qb.lo) + a.lo) - q * b.lo;
    return fast_two_sum(q, rest / b.hi);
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

// atan(x) = base + sign * atan(t), t = numerator / denominator, |t| <= 1/128.
struct AtanSplit {
    DoubleDouble base;
    double sign;
    DoubleDouble t;
};

// For x <= 1 around c = i/64: atan(x) = atan(c) + atan((x - c) / (1 + c x)).
// For x > 1 around c = i/64 near 1/x: atan(x) = pi/2 - atan(c) - atan((1 - c x) / (x + c)).
// x - c and 1 - c x are exact (the operands are within a factor of two of each other).
AtanSplit split_atan(double x) {
    constexpr double steps = trig_tables::atan_steps;
    if (x <= 1.0) {
        const int i = static_cast<int>(x * steps + 0.5);
        const double c = i / steps;
        const DoubleDouble cx = two_product(c, x);
        DoubleDouble denominator = two_sum(1.0, cx.hi);
        denominator = fast_two_sum(denominator.hi, denominator.lo + cx.lo);
        return {trig_tables::atan_points[static_cast<std::size_t>(i)], 1.0,
                divide({x - c, 0.0}, denominator)};
    }
    const int i = static_cast<int>(steps / x + 0.5);
    const double c = i / steps;
    const DoubleDouble cx = two_product(c, x);
    const DoubleDouble numerator = two_sum(1.0 - cx.hi, -cx.lo);
    return {trig_tables::atan_complements[static_cast<std::size_t>(i)], -1.0,
            divide(numerator, two_sum(x, c))};
}

// The odd series to t^11, in double: enough for all but about one input in two thousand.
constexpr double fast_error = 0x1p-63;

double atan_slow(const AtanSplit& s);

double atan_positive(double x) {
    if (x < 0x1p-27) return x;                        // x^3/3 is below half an ulp of x
    if (x >= 0x1p60) return trig_tables::half_pi.hi;  // pi/2 - 1/x rounds to it
    const AtanSplit s = split_atan(x);
    const double t = s.t.hi;
    const double t2 = t * t;
    const double tail = t * t2 *
                        (-0x1.5555555555555p-2 +
                         t2 * (0x1.999999999999ap-3 +
                               t2 * (-0x1.2492492492492p-3 +
                                     t2 * (0x1.c71c71c71c71cp-4 + t2 * -0x1.745d1745d1746p-4))));
    const DoubleDouble head = two_sum(s.base.hi, s.sign * t);
    const double low = head.lo + (s.base.lo + s.sign * (s.t.lo + tail));
    const double error = std::fabs(head.hi) * fast_error;
    const double result = head.hi + low;
    if (head.hi + (low + error) == head.hi + (low - error)) return result;
    return atan_slow(s);
}

// The odd series to t^19 in double-double.
double atan_slow(const AtanSplit& s) {
    const DoubleDouble t2 = multiply(s.t, s.t);
    DoubleDouble sum{0.0, 0.0};
    const int last = static_cast<int>(trig_tables::odd_reciprocals.size()) - 1;
    for (int k = last; k >= 0; --k) {
        DoubleDouble c = trig_tables::odd_reciprocals[static_cast<std::size_t>(k)];
        if (k % 2 == 1) c = negate(c);
        sum = add(multiply(sum, t2), c);
    }
    DoubleDouble a = multiply(sum, s.t);
    if (s.sign < 0) a = negate(a);
    return rounded(add(s.base, a));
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
    if (std::isnan(x)) return x;
    if (x == 0.0) return x;
    if (std::isinf(x)) return x > 0 ? trig_tables::half_pi.hi : -trig_tables::half_pi.hi;
    return x < 0 ? -atan_positive(-x) : atan_positive(x);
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
