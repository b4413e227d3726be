#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/canvas.h"
#include "graphics/stroke_font.h"

namespace vx {

// Pixels to a font unit, across and down.
struct TextScale {
    double x = 1.0;
    double y = 1.0;
};

// Width in pixels of `text` in a stroked font, `scale` pixels to a font unit across.
int stroke_text_width(const StrokeFont& font, double scale, std::string_view text);

// Draws `text` with the top-left corner of its first character cell at (x, y).
void draw_stroke_text(Canvas& canvas, const StrokeFont& font, TextScale scale, int x, int y,
                      std::string_view text, std::uint8_t color);

}  // namespace vx
