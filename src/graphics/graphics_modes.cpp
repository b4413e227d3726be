/*
 * Answers what a driver number and a mode number lead to: the driver file that has to be
 * registered for it, and the width, height and colour count of the screen. Both lookups give
 * nullopt for numbers they do not know. A known driver says nothing about the mode, so a caller
 * has to test both results. The size found then yields the factor that keeps circles round.
 */
#include "graphics/graphics_modes.h"

#include <array>
#include <vector>

namespace vx {

namespace {

constexpr GraphicsMode cga_low{320, 200, 4};
constexpr GraphicsMode cga_high{640, 200, 2};
constexpr GraphicsMode ega_low{640, 200, 16};
constexpr GraphicsMode ega_high{640, 350, 16};

// Modes of drivers 1..10 in mode-number order (index 0 unused).
const std::array<std::vector<GraphicsMode>, graphics_driver::highest + 1> mode_table = {{
    {},
    {cga_low, cga_low, cga_low, cga_low, cga_high},                 // 1 CGA
    {cga_low, cga_low, cga_low, cga_low, cga_high, {640, 480, 2}},  // 2 MCGA
    {ega_low, ega_high},                                            // 3 EGA
    {ega_low, {640, 350, 4}},                                       // 4 EGA 64 KB
    {{640, 350, 2}},                                                // 5 EGA monochrome
    {},                                                             // 6 IBM 8514
    {{720, 348, 2}},                                                // 7 Hercules
    {cga_low, cga_low, cga_low, cga_low, cga_high, {640, 400, 2}},  // 8 AT&T 400-line
    {ega_low, ega_high, {640, 480, 16}},                            // 9 VGA
    {{720, 350, 2}},                                                // 10 PC 3270
}};

}  // namespace

std::optional<GraphicsDriverFile> serving_driver(int driver) {
    switch (driver) {
        case 1:
        case 2:
            return GraphicsDriverFile::cga;
        case 3:
        case 4:
        case 5:
        case 9:
            return GraphicsDriverFile::ega_vga;
        case 7:
            return GraphicsDriverFile::hercules;
        case 8:
            return GraphicsDriverFile::att;
        case 10:
            return GraphicsDriverFile::pc3270;
        default:
            return std::nullopt;
    }
}

// The empty row 6 needs no case of its own: with no modes in it, any mode number fails the range
// check. Driver 9 has three modes, so mode 2 gives 640 x 480 and mode 3 gives nullopt.
std::optional<GraphicsMode> driver_mode(int driver, int mode) {
    if (driver < 1 || driver > graphics_driver::highest) return std::nullopt;
    const auto& modes = mode_table[static_cast<std::size_t>(driver)];
    if (mode < 0 || mode >= static_cast<int>(modes.size())) return std::nullopt;
    return modes[static_cast<std::size_t>(mode)];
}

// 640 x 480 gives 1920 / 1920 = 1, a square pixel; 320 x 200 gives 800 / 960, about 0.83. The
// width must be above 0.
double pixel_aspect(const GraphicsMode& mode) {
    // A pixel is 4 / width wide and 3 / height high on a 4:3 screen.
    return (4.0 * mode.height) / (3.0 * mode.width);
}

}  // namespace vx
