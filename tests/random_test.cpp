// The run's generator: reproducible streams and an unbiased draw 0..n-1.
#include "game/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vx {
namespace {

std::vector<int> draws(SeededRandom& random, int n, int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(random.next(n));
    return values;
}

TEST(Random, AStreamDependsOnTheMasterSeedAndItsNumberAlone) {
    SeededRandom a(99);
    SeededRandom b(99);
    const std::vector<int> stream0 = draws(a, 1000, 50);
    EXPECT_EQ(draws(b, 1000, 50), stream0);
    draws(a, 7, 123);  // whatever was drawn before does not matter
    a.begin_stream(3);
    b.begin_stream(3);
    const std::vector<int> stream3 = draws(a, 1000, 50);
    EXPECT_EQ(draws(b, 1000, 50), stream3);
    EXPECT_NE(stream3, stream0);
    a.begin_stream(0);
    EXPECT_EQ(draws(a, 1000, 50), stream0);
    SeededRandom other(100);
    EXPECT_NE(draws(other, 1000, 50), stream0);
}

// Pearson's chi-square over counts of every value 0..n-1, against the critical value for
// p = 0.001 (Wilson-Hilferty). The seed is fixed, so the outcome never changes from run to run.
TEST(Random, TheBoundedDrawIsUniform) {
    for (int n : {2, 3, 7, 30, 360, 900}) {
        SeededRandom random(20240601);
        const int per_value = 2000;
        std::vector<long> counts(static_cast<std::size_t>(n), 0);
        for (int i = 0; i < n * per_value; ++i) {
            const int v = random.next(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
            ++counts[static_cast<std::size_t>(v)];
        }
        double chi_square = 0.0;
        for (long c : counts)
            chi_square += (c - per_value) * (c - per_value) / static_cast<double>(per_value);
        const double df = n - 1;
        const double z = 3.09;
        const double critical = df * std::pow(1 - 2 / (9 * df) + z * std::sqrt(2 / (9 * df)), 3);
        EXPECT_LT(chi_square, critical) << "n = " << n;
    }
}

TEST(Random, DrawsStayInRangeForLargeAndTrivialBounds) {
    SeededRandom random(5);
    for (int n : {0, 1})
        EXPECT_EQ(random.next(n), 0);
    for (int i = 0; i < 1000; ++i) {
        const int v = random.next(2147483647);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 2147483647);
    }
}

}  // namespace
}  // namespace vx
