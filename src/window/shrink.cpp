#include "window/shrink.h"

#include <algorithm>

namespace vx {

namespace {

// The screen pixels [first, last) that result pixel i of n covers along a side of `size`.
int block_start(int i, int n, int size) {
    return static_cast<int>(static_cast<long long>(i) * size / n);
}

}  // namespace

void shrink_keeping_lines(const Framebuffer& screen, int width, int height,
                          std::vector<std::uint8_t>& out) {
    out.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        const int top = block_start(y, height, screen.height);
        const int bottom = std::max(top + 1, block_start(y + 1, height, screen.height));
        for (int x = 0; x < width; ++x) {
            const int left = block_start(x, width, screen.width);
            const int right = std::max(left + 1, block_start(x + 1, width, screen.width));
            std::uint8_t brightest = 0;
            for (int sy = top; sy < bottom; ++sy) {
                for (int sx = left; sx < right; ++sx)
                    brightest = std::max(brightest, screen.at(sx, sy));
            }
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                static_cast<std::size_t>(x)] = brightest;
        }
    }
}

}  // namespace vx
