#include "fakes/screen_pixels.h"

#include <algorithm>

namespace vx::fake {

std::vector<Pixel> pixels_in(const Framebuffer& screen, std::uint8_t color) {
    std::vector<Pixel> found;
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            if (screen.at(x, y) == color) found.push_back({x, y});
        }
    }
    return found;
}

LitBox lit_box(const Framebuffer& screen, std::uint8_t color) {
    LitBox box;
    for (const Pixel& p : pixels_in(screen, color)) {
        if (box.count == 0) box = {p.x, p.y, p.x, p.y, 0};
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y);
        box.bottom = std::max(box.bottom, p.y);
        ++box.count;
    }
    return box;
}

int lit_count(const Framebuffer& screen) {
    return static_cast<int>(
        std::count_if(screen.pixels.begin(), screen.pixels.end(), [](auto c) { return c != 0; }));
}

}  // namespace vx::fake
