#pragma once

#include <cstdint>

#include "graphics/framebuffer.h"

namespace vx {

// A rectangle of screen pixels, both corners included.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};

// Draws on a framebuffer in coordinates relative to `origin_x`, `origin_y`; only pixels inside
// `clip` (screen coordinates) change.
class Canvas {
  public:
    Canvas(Framebuffer& screen, int origin_x, int origin_y, PixelBox clip);

    void plot(int x, int y, std::uint8_t color);
    // Both end points included.
    void line(int x1, int y1, int x2, int y2, std::uint8_t color);
    // Every pixel of the box between the two corners, in any order of the corners.
    void fill(int x1, int y1, int x2, int y2, std::uint8_t color);
    // The outline of the ellipse with half-axes rx and ry around (x, y).
    void ellipse(int x, int y, int rx, int ry, std::uint8_t color);

  private:
    Framebuffer& screen_;
    int origin_x_;
    int origin_y_;
    PixelBox clip_;
};

}  // namespace vx
