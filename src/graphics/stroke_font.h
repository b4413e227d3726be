#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace vx {

struct StrokePoint {
    int x = 0;
    int y = 0;
};

// One character: its left and right edges and its pen strokes, in font units (y down).
struct StrokeGlyph {
    int left = 0;
    int right = 0;
    std::vector<std::vector<StrokePoint>> strokes;
    int advance() const { return right - left; }
};

// A stroked font of the characters 32..127, with the top and bottom of its character cell.
struct StrokeFont {
    static constexpr int first_char = 32;
    static constexpr int char_count = 96;

    std::array<StrokeGlyph, char_count> glyphs{};
    std::size_t defined = 0;  // glyphs read, from character 32 on
    int top = 0;
    int bottom = 0;

    // The glyph of a character; characters the font lacks are drawn as a space.
    const StrokeGlyph& glyph(char c) const;
    int height() const { return bottom - top; }
};

// Reads a font in the .jhf text form: one record per glyph, for the characters from 32 on, each
// a glyph number (5 columns), a pair count (3 columns) and that many coordinate pairs, the first
// pair the left and right edges and " R" lifting the pen; a long record may go on over the next
// lines. Nothing when the text is not such a font.
std::optional<StrokeFont> parse_jhf(std::string_view text);

}  // namespace vx
