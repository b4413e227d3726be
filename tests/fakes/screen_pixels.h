#pragma once

#include <cstdint>
#include <vector>

#include "graphics/framebuffer.h"

namespace vx::fake {

struct Pixel {
    int x = 0;
    int y = 0;
    bool operator==(const Pixel&) const = default;
};

// The smallest box around every pixel of one colour; `count` 0 when there is none.
struct LitBox {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    int count = 0;
};

std::vector<Pixel> pixels_in(const Framebuffer& screen, std::uint8_t color);
LitBox lit_box(const Framebuffer& screen, std::uint8_t color);
// Pixels that are not colour 0.
int lit_count(const Framebuffer& screen);

}  // namespace vx::fake
