#pragma once

#include <optional>

#include "graphics/graphics.h"

namespace vx {

struct GraphicsMode {
    int width = 0;
    int height = 0;
    int colors = 0;
};

// Driver numbers of initgraph.
namespace graphics_driver {
constexpr int detect = 0;
constexpr int vga = 9;
constexpr int highest = 10;
}  // namespace graphics_driver

// The mode the detection picks: the best mode of the VGA adapter, the only one we emulate.
constexpr int detected_driver = graphics_driver::vga;
constexpr int detected_mode = 2;

// The linked-in driver that serves a driver number 1..10; none for IBM 8514 (6).
std::optional<GraphicsDriverFile> serving_driver(int driver);

// Mode `mode` of driver 1..10; none when the driver does not offer it.
std::optional<GraphicsMode> driver_mode(int driver, int mode);

// Vertical size of one pixel's width, so that circles come out round on a 4:3 screen.
double pixel_aspect(const GraphicsMode& mode);

}  // namespace vx
