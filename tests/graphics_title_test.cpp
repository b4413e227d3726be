#include "display/graphics_title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display/graphics_start.h"
#include "fakes/fakes.h"
#include "fakes/screen_pixels.h"

namespace vx {
namespace {

using fake::lit_box;
using fake::LitBox;

// A world in graphics mode with driver `driver` whose 300 dots are scripted: the first one
// (colour pick 2, x 5, y 7), the others colour pick 0 at (0, 0).
struct TitleWorld {
    explicit TitleWorld(std::int16_t driver) {
        w.game.settings.graphics_driver = driver;
        start_graphics(w.game);
        std::vector<int> draws = {2, 5, 7};
        for (int i = 1; i < 300; ++i)
            draws.insert(draws.end(), {0, 0, 0});
        w.random.script(draws);
        show_graphics_title(w.game);
    }
    const Framebuffer& screen() const { return w.graphics.screen(); }
    fake::World w;
};

TEST(GraphicsTitle, DotsAreDrawnColourThenXThenYAwayFromTheLastColumnAndRow) {
    TitleWorld t(0);
    std::vector<int> asked;
    for (int i = 0; i < 300; ++i)
        asked.insert(asked.end(), {3, 639, 479});
    EXPECT_EQ(t.w.random.asked, asked);
    EXPECT_EQ(t.screen().at(5, 7), 15);  // white
    EXPECT_EQ(t.screen().at(0, 0), 8);   // dark grey
    EXPECT_EQ(t.w.clock.delays, std::vector<int>{7000});
    EXPECT_EQ(t.w.keyboard.keypressed(), false);
}

TEST(GraphicsTitle, CentredWithAShadowOnSixteenColours) {
    TitleWorld t(0);
    t.w.graphics.putpixel(5, 7, 0);  // leave only the title in white
    const LitBox bright = lit_box(t.screen(), 15);
    const LitBox shadow = lit_box(t.screen(), 1);
    ASSERT_GT(bright.count, 0);
    EXPECT_EQ(shadow.left, bright.left - 8);
    EXPECT_EQ(shadow.top, bright.top - 4);
    // The copies stand 4 pixels either side of the centre line; capitals start 8 pixels below
    // the top of the character cell, which is at a fifth of the screen height.
    EXPECT_NEAR((shadow.left + bright.right) / 2.0, 320, 3);
    EXPECT_EQ(shadow.top, 96 + 8);
}

TEST(GraphicsTitle, WrittenOnceInTheBrightestColourOnSmallPalettes) {
    struct Case {
        std::int16_t driver;
        int width, height, color;
        int top;  // a fifth of the height, and the capitals' offset in the cell, made flatter
    };
    const Case cases[] = {{1, 320, 200, 3, 40 + 6}, {5, 640, 350, 1, 70 + 6}};
    for (const Case& c : cases) {
        TitleWorld t(c.driver);
        EXPECT_EQ(t.screen().at(5, 7), c.color);  // white, as the palette keeps it
        t.w.graphics.putpixel(5, 7, 0);
        const LitBox text = lit_box(t.screen(), static_cast<std::uint8_t>(c.color));
        ASSERT_GT(text.count, 0);
        EXPECT_EQ(text.top, c.top) << c.driver;
        EXPECT_NEAR((text.left + text.right) / 2.0, c.width / 2.0, 3) << c.driver;
        if (c.color != 1) {
            EXPECT_EQ(lit_box(t.screen(), 1).count, 0) << "no shadow copy";
        }
    }
}

TEST(GraphicsTitle, FitsEveryScreenWithAMargin) {
    for (const std::int16_t driver : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10}) {
        fake::World w;
        w.game.settings.graphics_driver = driver;
        start_graphics(w.game);
        const int width = w.game.max_x + 1;
        const int height = w.game.max_y + 1;
        // Every dot on the centre of the screen, out of the way of the margins.
        for (int i = 0; i < 300; ++i)
            w.random.script({1, width / 2, height / 2});
        show_graphics_title(w.game);
        LitBox all;
        for (int color = 1; color <= w.game.max_color; ++color) {
            const LitBox box = lit_box(w.graphics.screen(), static_cast<std::uint8_t>(color));
            if (box.count == 0) continue;
            all = all.count == 0 ? box
                                 : LitBox{std::min(all.left, box.left), std::min(all.top, box.top),
                                          std::max(all.right, box.right),
                                          std::max(all.bottom, box.bottom), all.count + box.count};
        }
        ASSERT_GT(all.count, 1) << driver;
        const int margin_x = width / 20;
        EXPECT_GE(all.left, margin_x) << driver;
        EXPECT_LE(all.right, width - 1 - margin_x) << driver;
        EXPECT_LE(all.bottom, height - 1 - height / 20) << driver;
        EXPECT_GT(all.right - all.left, width / 3) << driver << ": still a large title";
    }
}

}  // namespace
}  // namespace vx
