// A window smaller than the screen: the screen is shrunk so that no one-pixel line is lost.
#include "window/shrink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vx {
namespace {

TEST(Shrink, OnePixelLinesAndDotsSurviveAnySmallerSize) {
    Framebuffer screen;
    screen.reset(640, 480);
    for (int y = 0; y <= 100; ++y)
        screen.set(627, y, 2);  // a bar, one pixel wide
    for (int x = 0; x < 640; ++x)
        screen.set(x, 301, 1);  // a line, one pixel high
    screen.set(13, 13, 15);     // a missile
    struct Size {
        int width, height;
    };
    for (const Size& size : {Size{533, 400}, Size{320, 240}, Size{100, 75}, Size{640, 480}}) {
        std::vector<std::uint8_t> out;
        shrink_keeping_lines(screen, size.width, size.height, out);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(size.width * size.height));
        auto at = [&](int x, int y) { return out[static_cast<std::size_t>(y * size.width + x)]; };
        // The bar stays one column wide and reaches from the top to row 100's place.
        std::vector<int> bar_columns;
        for (int x = 0; x < size.width; ++x)
            if (at(x, 0) == 2) bar_columns.push_back(x);
        ASSERT_EQ(bar_columns.size(), 1u) << size.width;
        for (int y = 0; y < 100 * size.height / 480; ++y)
            EXPECT_EQ(at(bar_columns[0], y), 2) << size.width << " row " << y;
        // The line crosses the whole width in one row.
        int rows_crossed = 0;
        for (int y = 0; y < size.height; ++y) {
            int crossed = 0;
            for (int x = 0; x < size.width; ++x)
                crossed += at(x, y) == 1 || at(x, y) == 2;
            rows_crossed += crossed == size.width;
        }
        EXPECT_EQ(rows_crossed, 1) << size.width;
        EXPECT_EQ(std::count(out.begin(), out.end(), 15), 1) << size.width;
    }
}

}  // namespace
}  // namespace vx
