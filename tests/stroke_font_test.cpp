/*
 * Parses font text with parse_jhf and checks the glyphs that come out: edges, strokes, the height
 * of the cell and what is refused. A tiny font written out by hand gives values that can be worked
 * out on paper, and the embedded fonts are then checked for a common height and for the letters A
 * to Z.
 */
#include "graphics/stroke_font.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/embedded_fonts.h"

namespace vx {
namespace {

// A space, then "!" as two strokes: (0,-5)-(0,2) and the dot (0,4).
constexpr const char* tiny_font =
    "    1  1JZ\n"
    "    2  5MWRMRT RRV\n";

TEST(StrokeFont, ReadsEdgesStrokesAndTheCell) {
    const auto font = parse_jhf(tiny_font);
    ASSERT_TRUE(font);
    const StrokeGlyph& space = font->glyph(' ');
    // A coordinate is a letter's distance from 'R': J is -8, Z is 8, so the space is 16 wide. In
    // the second glyph M and W give -5 and 5, an advance of 10, and " R" lifts the pen between the
    // strokes.
    EXPECT_EQ(space.left, -8);
    EXPECT_EQ(space.right, 8);
    EXPECT_TRUE(space.strokes.empty());
    const StrokeGlyph& bang = font->glyph('!');
    EXPECT_EQ(bang.advance(), 10);
    ASSERT_EQ(bang.strokes.size(), 2u);
    EXPECT_EQ(bang.strokes[0].size(), 2u);
    EXPECT_EQ(bang.strokes[0][0].y, -5);
    EXPECT_EQ(bang.strokes[1][0].y, 4);
    EXPECT_EQ(font->top, -5);
    EXPECT_EQ(font->bottom, 4);
    // Characters the font lacks are spaces.
    EXPECT_EQ(font->glyph('A').advance(), 16);
    // Where char is signed this value is negative, so the lookup must not use it directly as an
    // index.
    EXPECT_EQ(font->glyph('\xe9').advance(), 16);
}

TEST(StrokeFont, LongRecordsGoOnOverTheNextLineAndLineEndsMayBeCrLf) {
    // The line breaks inside the pair "RT", so the pairs must be read across line ends.
    const auto font = parse_jhf("    1  1JZ\r\n    2  5MWRMR\r\nT RRV\r\n");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->glyph('!').strokes.size(), 2u);
}

TEST(StrokeFont, RejectsWhatIsNotAFont) {
    const char* cases[] = {
        "",
        "not a font",
        "    1  0\n",                  // no edges
        "    1  xJZ\n",                // count is no number
        "    a  1JZ\n",                // glyph number is no number
        "    2  6MWRMRT RR",           // ends inside a record
        "    1  1JZ\n    2  1J\tZ\n",  // a control character as a coordinate
    };
    for (const char* text : cases)
        EXPECT_FALSE(parse_jhf(text)) << text;
}

TEST(StrokeFont, EmbeddedFontsHaveEveryCharacter) {
    for (GraphicsFont f : {GraphicsFont::default_font, GraphicsFont::triplex, GraphicsFont::small,
                           GraphicsFont::sans_serif, GraphicsFont::gothic}) {
        const auto font = parse_jhf(embedded_font_text(f));
        ASSERT_TRUE(font) << static_cast<int>(f);
        EXPECT_EQ(font->height(), 32);
        for (char c = 'A'; c <= 'Z'; ++c)
            EXPECT_FALSE(font->glyph(c).strokes.empty()) << c;
    }
}

}  // namespace
}  // namespace vx
