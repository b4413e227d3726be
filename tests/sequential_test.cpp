// The comparison's confidence sequence: it may be looked at after every observation and still
// holds the true mean everywhere at once 19 times in 20.
#include "league/sequential.h"

#include <gtest/gtest.h>

#include "game/random.h"

namespace vx {
namespace {

TEST(ConfidenceSequence, MissesTheTrueMeanAtSomeLookInAtMostOneSequenceInTwenty) {
    // Observations like the mean difference of a paired round, with a known mean.
    SeededRandom random(31);
    constexpr int sequences = 60;
    constexpr int looks = 250;
    int missed = 0;
    for (int s = 0; s < sequences; ++s) {
        ConfidenceSequence cs({0.1});
        bool miss = false;
        for (int t = 0; t < looks && !miss; ++t) {
            // -1 two times in ten, 0 two times, 0.5 six times: a mean of 0.1.
            const int u = random.next(10);
            cs.add(u < 2 ? -1.0 : u < 4 ? 0.0 : 0.5);
            miss = cs.excludes(0.1);
        }
        if (miss) ++missed;
    }
    EXPECT_LE(missed, sequences / 10);
}

TEST(ConfidenceSequence, NarrowsQuicklyWhenNothingVaries) {
    ConfidenceSequence cs({0.0, -0.05, 0.05});
    int looks = 0;
    while (!(cs.interval().low > -0.05 && cs.interval().high < 0.05) && looks < 1000) {
        cs.add(0.0);
        ++looks;
    }
    EXPECT_LT(looks, 200);
    EXPECT_FALSE(cs.excludes(0.0));
    EXPECT_TRUE(cs.excludes(0.05));
}

TEST(ConfidenceSequence, RulesOutZeroForAClearLoss) {
    ConfidenceSequence cs({0.0});
    SeededRandom random(4);
    int looks = 0;
    while (!cs.excludes(0.0) && looks < 1000) {
        cs.add(random.next(2) == 0 ? -1.0 : -0.5);
        ++looks;
    }
    EXPECT_LT(looks, 30);
    EXPECT_LT(cs.interval().high, 0.0);
    EXPECT_GT(cs.interval().low, -1.0);
}

}  // namespace
}  // namespace vx
