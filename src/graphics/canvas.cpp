/*
 * Draws points, lines, filled boxes and ellipse outlines in coordinates of its own, shifted by an
 * origin and cut to a clip box. Lines and ellipses pass through plot, which tests each pixel; fill
 * cuts its box once and writes whole rows.
 */
#include "graphics/canvas.h"

#include <algorithm>
#include <cstdlib>

namespace vx {

Canvas::Canvas(Framebuffer& screen, int origin_x, int origin_y, PixelBox clip)
    : screen_(screen), origin_x_(origin_x), origin_y_(origin_y) {
    // Cutting the box to the screen here means plot has only one box to test.
    clip_ = {std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, screen.width - 1),
             std::min(clip.bottom, screen.height - 1)};
}

void Canvas::plot(int x, int y, std::uint8_t color) {
    const long long sx = static_cast<long long>(x) + origin_x_;
    const long long sy = static_cast<long long>(y) + origin_y_;
    if (sx < clip_.left || sx > clip_.right || sy < clip_.top || sy > clip_.bottom) return;
    screen_.set(static_cast<int>(sx), static_cast<int>(sy), color);
}

void Canvas::line(int x1, int y1, int x2, int y2, std::uint8_t color) {
    // Bresenham's walk in 64 bits, so that no pair of int coordinates can overflow.
    long long x = x1;
    long long y = y1;
    const long long dx = std::llabs(static_cast<long long>(x2) - x1);
    // dy is kept negative, so that one error term serves both axes. From (0,0) to (2,1) the error
    // starts at 2 - 1 = 1 and the pixels are (0,0), (1,1) and (2,1).
    const long long dy = -std::llabs(static_cast<long long>(y2) - y1);
    const int step_x = x1 < x2 ? 1 : -1;
    const int step_y = y1 < y2 ? 1 : -1;
    long long error = dx + dy;
    while (true) {
        plot(static_cast<int>(x), static_cast<int>(y), color);
        if (x == x2 && y == y2) break;
        const long long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += step_x;
        }
        if (twice <= dx) {
            error += dx;
            y += step_y;
        }
    }
}

void Canvas::fill(int x1, int y1, int x2, int y2, std::uint8_t color) {
    // The corners may come in any order and both are included. A box wholly above or below the
    // clip has top > bottom and draws no row.
    const long long left = std::max<long long>(std::min(x1, x2) + origin_x_, clip_.left);
    const long long right = std::min<long long>(std::max(x1, x2) + origin_x_, clip_.right);
    const long long top = std::max<long long>(std::min(y1, y2) + origin_y_, clip_.top);
    const long long bottom = std::min<long long>(std::max(y1, y2) + origin_y_, clip_.bottom);
    for (long long y = top; y <= bottom; ++y) {
        screen_.fill_row(static_cast<int>(left), static_cast<int>(right), static_cast<int>(y),
                         color);
    }
}

void Canvas::ellipse(int x, int y, int rx, int ry, std::uint8_t color) {
    if (rx < 0 || ry < 0) return;
    // With a radius of 0 the ellipse is flat, so it is drawn as a line, or as one pixel if both
    // are 0.
    if (rx == 0 || ry == 0) {
        line(x - rx, y - ry, x + rx, y + ry, color);
        return;
    }
    const auto plot4 = [&](long long dx, long long dy) {
        const int px = static_cast<int>(dx);
        const int py = static_cast<int>(dy);
        plot(x + px, y + py, color);
        plot(x - px, y + py, color);
        plot(x + px, y - py, color);
        plot(x - px, y - py, color);
    };
    // The midpoint walk: along x while the slope is gentle, then along y. Decision values are
    // kept four times over so that they stay whole numbers.
    const long long a2 = static_cast<long long>(rx) * rx;
    const long long b2 = static_cast<long long>(ry) * ry;
    long long dx = 0;
    long long dy = ry;
    long long decision = 4 * b2 - 4 * a2 * ry + a2;
    while (b2 * dx < a2 * dy) {
        plot4(dx, dy);
        ++dx;
        // Below 0 the midpoint lies inside the ellipse, so dy stays; otherwise the walk also steps
        // inwards.
        if (decision < 0) {
            decision += 4 * b2 * (2 * dx + 1);
        } else {
            --dy;
            decision += 4 * b2 * (2 * dx + 1) - 8 * a2 * dy;
        }
    }
    // The second half steps along y, so its decision is computed afresh for the midpoint (dx +
    // 1/2, dy - 1), again times four.
    decision = b2 * (2 * dx + 1) * (2 * dx + 1) + 4 * a2 * (dy - 1) * (dy - 1) - 4 * a2 * b2;
    while (dy >= 0) {
        plot4(dx, dy);
        --dy;
        // Above 0 the midpoint is outside, so only dy changes; otherwise dx grows too. With both
        // radii 1, the first loop plots (0,1) and this one (1,0), each mirrored.
        if (decision > 0) {
            decision += 4 * a2 * (1 - 2 * dy);
        } else {
            ++dx;
            decision += 8 * b2 * dx + 4 * a2 * (1 - 2 * dy);
        }
    }
}

}  // namespace vx
