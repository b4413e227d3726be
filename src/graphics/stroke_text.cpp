/*
 * Sets one line of text by moving a pen through it in font units and turning positions into pixels
 * as late as possible, so that measuring and drawing add up the same glyph advances.
 */
#include "graphics/stroke_text.h"

#include <cmath>

namespace vx {

namespace {

int rounded(double v) {
    return static_cast<int>(std::lround(v));
}

}  // namespace

int stroke_text_width(const StrokeFont& font, double scale, std::string_view text) {
    long long units = 0;
    for (char c : text)
        units += font.glyph(c).advance();
    return rounded(static_cast<double>(units) * scale);
}

void draw_stroke_text(Canvas& canvas, const StrokeFont& font, TextScale scale, int x, int y,
                      std::string_view text, std::uint8_t color) {
    long long pen = 0;
    for (char ch : text) {
        const StrokeGlyph& glyph = font.glyph(ch);
        const auto px = [&](const StrokePoint& p) {
            // The whole offset from x is rounded once, so errors do not add up along the text:
            // with advances of 5 and a scale of 0.5, the third glyph starts at pixel 5, not at 3 +
            // 3 = 6.
            return x + rounded(static_cast<double>(pen + p.x - glyph.left) * scale.x);
        };
        const auto py = [&](const StrokePoint& p) {
            return y + rounded((p.y - font.top) * scale.y);
        };
        for (const auto& stroke : glyph.strokes) {
            // A stroke of one point has no segment for the loop below, so it is plotted as a dot.
            if (stroke.size() == 1) canvas.plot(px(stroke[0]), py(stroke[0]), color);
            for (std::size_t i = 1; i < stroke.size(); ++i) {
                canvas.line(px(stroke[i - 1]), py(stroke[i - 1]), px(stroke[i]), py(stroke[i]),
                            color);
            }
        }
        pen += glyph.advance();
    }
}

}  // namespace vx
