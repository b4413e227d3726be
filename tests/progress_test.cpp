#include "series/progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vx {
namespace {

TEST(Progress, DrawnAtTheStartAtMostTenTimesASecondAndErasedAtTheEnd) {
    std::ostringstream out;
    double now = 100.0;
    {
        ProgressLine line(&out, 1000, [&] { return now; });
        EXPECT_EQ(out.str(), "\r\x1b[K0/1000 matches");
        now = 100.05;
        line.update(10);  // too soon
        EXPECT_EQ(out.str(), "\r\x1b[K0/1000 matches");
        now = 102.0;
        line.update(400);
        EXPECT_EQ(out.str().substr(18), "\r\x1b[K400/1000 matches, 200 a second, 3 s left");
        now = 102.5;
        line.update(900);
        EXPECT_NE(out.str().find("900/1000 matches, 360 a second, 1 s left"), std::string::npos);
    }
    const std::string text = out.str();
    EXPECT_EQ(text.substr(text.size() - 4), "\r\x1b[K");  // erased
}

TEST(Progress, AResumedRunCountsItsSpeedFromTheMatchesItPlays) {
    std::ostringstream out;
    double now = 10.0;
    ProgressLine line(
        &out, 1000, [&] { return now; }, 600);
    EXPECT_EQ(out.str(), "\r\x1b[K600/1000 matches");
    now = 12.0;
    line.update(800);
    EXPECT_NE(out.str().find("800/1000 matches, 100 a second, 2 s left"), std::string::npos);
}

}  // namespace
}  // namespace vx
