#pragma once

#include <cstdint>
#include <vector>

namespace vx {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The colours of a graphics mode, indexed by colour number.
using Palette = std::vector<Rgb>;

// The 16-colour palette for 16-colour modes, black, light green, light red and yellow for
// 4-colour modes, black and white for 2-colour modes.
Palette mode_palette(int colors);

// One indexed pixel per byte, row after row.
struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    void reset(int w, int h) {
        width = w;
        height = h;
        pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::uint8_t at(int x, int y) const { return pixels[index(x, y)]; }
    void set(int x, int y, std::uint8_t color) { pixels[index(x, y)] = color; }

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x);
    }
};

}  // namespace vx
