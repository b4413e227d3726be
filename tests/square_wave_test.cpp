#include "sound/square_wave.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx {
namespace {

TEST(SquareWave, HalfHighHalfLowAndContinuousAcrossBuffers) {
    SquareWave wave;
    std::vector<std::int16_t> first(6), second(6);
    wave.fill(first, 1000, 8000, 100);  // 8 samples per period
    wave.fill(second, 1000, 8000, 100);
    EXPECT_EQ(first, (std::vector<std::int16_t>{100, 100, 100, 100, -100, -100}));
    EXPECT_EQ(second, (std::vector<std::int16_t>{-100, -100, 100, 100, 100, 100}));
}

TEST(SquareWave, NoToneIsSilence) {
    SquareWave wave;
    std::vector<std::int16_t> out(4, 7);
    wave.fill(out, 0, 8000, 100);
    EXPECT_EQ(out, std::vector<std::int16_t>(4, 0));
    wave.fill(out, -5, 8000, 100);
    EXPECT_EQ(out, std::vector<std::int16_t>(4, 0));
}

}  // namespace
}  // namespace vx
