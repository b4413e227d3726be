/*
 * Maps a mode's colour count to the RGB values that its pixel numbers index, all taken from one
 * shared table of sixteen colours.
 */
#include "graphics/framebuffer.h"

namespace vx {

namespace {

constexpr Rgb standard_colors[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

constexpr int black = 0;
constexpr int light_green = 10;
constexpr int light_red = 12;
constexpr int yellow = 14;
constexpr int white = 15;

}  // namespace

Palette mode_palette(int colors) {
    switch (colors) {
        case 2:
            return {standard_colors[black], standard_colors[white]};
        // The order here fixes the pixel numbers: 2 shows light red in a 4-colour mode, but green
        // in a 16-colour one.
        case 4:
            return {standard_colors[black], standard_colors[light_green],
                    standard_colors[light_red], standard_colors[yellow]};
        // Any other count, 0 included, gets all sixteen entries.
        default:
            return Palette(std::begin(standard_colors), std::end(standard_colors));
    }
}

}  // namespace vx
