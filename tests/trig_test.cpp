#include "physics/trig.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>

#include "lang/angles.h"
#include "physics/trig_tables.h"

namespace vx {
namespace {

// Bit for bit, telling -0.0 from 0.0.
::testing::AssertionResult same_bits(double got, double want) {
    if (std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << got << " instead of " << want;
}

// The whole-degree table comes from 300-bit references; the computed sin and cos must give the
// very same doubles at every entry (this checks the series and the reduction of arguments up
// to two turns).
TEST(Trig, ComputedSineAndCosineEqualTheWholeDegreeTable) {
    for (int d = 0; d < trig_tables::whole_degrees; ++d) {
        const trig_tables::SinCos& want = trig_tables::degrees[static_cast<std::size_t>(d)];
        EXPECT_TRUE(same_bits(trig::sin(radians(d)), want.sin)) << "sin at " << d << " degrees";
        EXPECT_TRUE(same_bits(trig::cos(radians(d)), want.cos)) << "cos at " << d << " degrees";
        const UnitVector v = heading_vector(d);
        EXPECT_TRUE(same_bits(v.sin, want.sin) && same_bits(v.cos, want.cos)) << d;
    }
}

// Correctly rounded values from 300-bit references: arguments near multiples of pi/2, huge ones
// (whose reduction needs hundreds of bits of 2/pi), tiny and negative ones.
TEST(Trig, SineAndCosineAreCorrectlyRounded) {
    struct Case {
        double x, sin, cos;
    };
    const Case cases[] = {
        {0x1.56e1fc2f8f359p-997, 0x1.56e1fc2f8f359p-997, 0x1.0000000000000p+0},
        {-0x1.0000000000000p-30, -0x1.0000000000000p-30, 0x1.0000000000000p+0},
        {0x1.0000000000000p-1, 0x1.eaee8744b05f0p-2, 0x1.c1528065b7d50p-1},
        {0x1.921fb54442d18p-1, 0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1},
        {0x1.921fb54442d18p+0, 0x1.0000000000000p+0, 0x1.1a62633145c07p-54},
        {0x1.921fb54411744p+1, 0x1.8aea234c4c663p-34, -0x1.0000000000000p+0},
        {-0x1.921fb54411744p+2, 0x1.8aea234c4c663p-33, 0x1.0000000000000p+0},
        {0x1.6300000000000p+8, -0x1.f9bd0307d1de3p-16, -0x1.fffffffc18e4cp-1},
        {0x1.0f0cf064dd592p+73, -0x1.b453ab76bf397p-1, 0x1.0be2cef01c8f4p-1},
        {-0x1.0f0cf064dd592p+73, 0x1.b453ab76bf397p-1, 0x1.0be2cef01c8f4p-1},
        {0x1.fffffffffffffp+1023, 0x1.452fc98b34e97p-8, -0x1.fffe62ecfab75p-1},
        {0x1.5000000000000p+1000, 0x1.222bce25079a6p-1, -0x1.a5d5bf3ca1518p-1},
        {0x1.65a0bc0000000p+32, -0x1.44d1276f82a0ap-2, -0x1.e58f1642d3306p-1},
        {0x1.d6f3454000000p+26, 0x1.faf0521c8dc5cp-1, 0x1.1f4077c91589fp-3},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same_bits(trig::sin(c.x), c.sin)) << "sin " << std::hexfloat << c.x;
        EXPECT_TRUE(same_bits(trig::cos(c.x), c.cos)) << "cos " << std::hexfloat << c.x;
    }
}

// Around every switch of the method (tiny, the points i/64, 1, 128, huge) and values where the
// C library's atan is not correctly rounded.
TEST(Trig, AtanIsCorrectlyRounded) {
    struct Case {
        double x, atan;
    };
    const Case cases[] = {
        {0x0.0000000000001p-1022, 0x0.0000000000001p-1022},
        {0x1.b7cdfd9d7bdbbp-34, 0x1.b7cdfd9d7bdbbp-34},
        {0x1.fffffff000000p-28, 0x1.fffffff000000p-28},
        {0x1.ffd60e94ee393p-8, 0x1.ffd364985f324p-8},
        {0x1.0000000000000p-1, 0x1.dac670561bb4fp-2},
        {0x1.fffffffffffffp-1, 0x1.921fb54442d18p-1},
        {0x1.0000000000000p+0, 0x1.921fb54442d18p-1},
        {0x1.0000000000001p+0, 0x1.921fb54442d19p-1},
        {0x1.8000000000000p+0, 0x1.f730bd281f69bp-1},
        {0x1.ff33333333333p+5, 0x1.8e1e3074c5a2ap+0},
        {0x1.0066666666666p+6, 0x1.8e2163754bccdp+0},
        {0x1.fff5c28f5c28fp+6, 0x1.901fadb16af9fp+0},
        {0x1.0100000000000p+7, 0x1.9021b5e8f51cfp+0},
        {0x1.2a05f20000000p+33, 0x1.921fb543d4de0p+0},
        {0x1.0000000000000p+59, 0x1.921fb54442d18p+0},
        {0x1.0000000000000p+61, 0x1.921fb54442d18p+0},
        {0x1.d8288ad9231d1p-3, 0x1.d00cd4164ff24p-3},
        {0x1.f117f3c4de6eap-1, 0x1.8a8fa3b473197p-1},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same_bits(trig::atan(c.x), c.atan)) << std::hexfloat << c.x;
        EXPECT_TRUE(same_bits(trig::atan(-c.x), -c.atan)) << std::hexfloat << -c.x;
    }
}

// Against the C library's long double functions (64 bits or more), wherever their value decides
// the rounding to double beyond doubt: arena ratios, every binary order of magnitude, far-off
// headings.
TEST(Trig, AgreesWithLongDoubleReferencesOnManyArguments) {
    if (std::numeric_limits<long double>::digits < 64) GTEST_SKIP() << "no wider long double";
    std::mt19937_64 bits(20270101);
    std::uniform_real_distribution<double> coordinate(0.0, 1000.0);
    const auto ratio = [&] {
        return std::fabs(coordinate(bits) - coordinate(bits)) /
               std::fabs(coordinate(bits) - coordinate(bits));
    };
    const auto any_magnitude = [&] {
        return std::ldexp(1.0 + coordinate(bits) / 1000.0, static_cast<int>(bits() % 160) - 80);
    };
    const auto far_heading = [&] {
        return radians(static_cast<double>(static_cast<std::int64_t>(bits() % 2000000) - 1000000));
    };
    struct Family {
        const char* name;
        std::function<double()> argument;
        double (*ours)(double);
        long double (*reference)(long double);
        double (*estimate)(double);  // within atan_estimate_error, when there is one
    };
    const Family families[] = {
        {"atan of arena ratios", ratio, trig::atan, [](long double x) { return atanl(x); },
         trig::atan_estimate},
        {"atan at any magnitude", any_magnitude, trig::atan, [](long double x) { return atanl(x); },
         trig::atan_estimate},
        {"sin of far headings", far_heading, trig::sin, [](long double x) { return sinl(x); },
         nullptr},
        {"cos of far headings", far_heading, trig::cos, [](long double x) { return cosl(x); },
         nullptr},
    };
    for (const Family& f : families) {
        int compared = 0;
        for (int i = 0; i < 100000; ++i) {
            const double x = f.argument();
            const long double want = f.reference(x);
            if (f.estimate != nullptr) {
                ASSERT_LE(std::fabs(f.estimate(x) - want),
                          std::fabs(want) * trig::atan_estimate_error)
                    << "estimate of " << f.name << " at " << std::hexfloat << x;
            }
            const long double margin = std::fabs(want) * 0x1p-62L;
            const double rounded = static_cast<double>(want);
            if (static_cast<double>(want - margin) != rounded ||
                static_cast<double>(want + margin) != rounded) {
                continue;  // too near a rounding boundary for the reference to tell
            }
            ++compared;
            ASSERT_TRUE(same_bits(f.ours(x), rounded)) << f.name << " at " << std::hexfloat << x;
        }
        EXPECT_GT(compared, 98000) << f.name;
    }
}

TEST(Trig, SpecialValues) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(same_bits(trig::sin(-0.0), -0.0));
    EXPECT_TRUE(same_bits(trig::cos(-0.0), 1.0));
    EXPECT_TRUE(same_bits(trig::atan(-0.0), -0.0));
    EXPECT_TRUE(same_bits(trig::atan(inf), 0x1.921fb54442d18p+0));
    EXPECT_TRUE(same_bits(trig::atan(-inf), -0x1.921fb54442d18p+0));
    for (double x : {inf, -inf, nan}) {
        EXPECT_TRUE(std::isnan(trig::sin(x)));
        EXPECT_TRUE(std::isnan(trig::cos(x)));
    }
    EXPECT_TRUE(std::isnan(trig::atan(nan)));
}

// Outside the table (a far-off turret offset, a fraction of a degree) the vector is computed
// from the same conversion to radians.
TEST(Trig, HeadingVectorOutsideTheTable) {
    for (double degrees : {-1.0, -359.0, 720.0, 30000.0, -32768.0, 1e9, 45.5}) {
        const UnitVector v = heading_vector(degrees);
        EXPECT_TRUE(same_bits(v.sin, trig::sin(radians(degrees)))) << degrees;
        EXPECT_TRUE(same_bits(v.cos, trig::cos(radians(degrees)))) << degrees;
    }
    EXPECT_TRUE(same_bits(heading_vector(-0.0).sin, -0.0));
}

}  // namespace
}  // namespace vx
