/*
 * Draws into a real framebuffer and checks single pixels and the bounds of coloured areas. `Arena`
 * opens a graphics mode by its driver number and leaves a screen with the frame drawn; a test then
 * changes a robot and calls draw_robot. Drawing calls count from the viewport's origin while `at`
 * reads whole-screen pixels, so the same point differs by one in each direction. draw_robot also
 * records in the robot what it drew, and a later call erases only if position or heading has
 * changed since.
 */
#include "display/arena.h"

#include <gtest/gtest.h>

#include "display/graphics_start.h"
#include "display/screen.h"
#include "fakes/fakes.h"
#include "fakes/screen_pixels.h"

namespace vx {
namespace {

using fake::lit_box;
using fake::LitBox;

// A world on the real framebuffer in the first mode of `driver`, with six robots at full armor.
struct Arena {
    explicit Arena(std::int16_t driver, bool bars = false) {
        w.game.settings.graphics_driver = driver;
        w.game.settings.bars_on = bars;
        start_graphics(w.game);
        w.game.robot_count = 6;
        for (int r = 1; r <= 6; ++r)
            w.game.robot(r).armor = 100;
        draw_arena_frame(w.game);
    }
    Robot& robot(int r) { return w.game.robot(r); }
    std::uint8_t at(int x, int y) const { return w.graphics.screen().at(x, y); }
    const Framebuffer& screen() const { return w.graphics.screen(); }
    fake::World w;
};

TEST(ArenaLayout, ArenaPointsToViewportPixels) {
    struct Case {
        std::int16_t driver;
        double x, y;
        int sx, sy;
    };
    // In the 640 x 480 mode the arena is 480 wide with a margin of 12, so 1000 units span 456
    // pixels: x 500 gives 12 + 228 = 240 and y 250 gives 12 + 114 = 126. The numbers for 350 rows
    // fit a margin of 350 / 40 = 8.75, with 8.75 cut to 8 and 341.25 to 341.
    const Case cases[] = {
        {0, 0, 0, 12, 12},         {0, 1000, 1000, 468, 468}, {0, 500, 250, 240, 126},
        {5, 0, 0, 12, 8},          {5, 1000, 1000, 468, 341},  // 640 x 350: W 480, H 350
        {1, 1000, 1000, 234, 195},
    };
    for (const Case& c : cases) {
        Arena a(c.driver);
        const ScreenPoint p = to_screen(a.w.game, c.x, c.y);
        EXPECT_EQ(p.x, c.sx) << c.driver << " " << c.x;
        EXPECT_EQ(p.y, c.sy) << c.driver << " " << c.y;
    }
}

TEST(ArenaLayout, FrameOnAClearedScreen) {
    Arena a(0);
    a.w.graphics.putpixel(600, 300, 14);  // the arena viewport clips: this stays off the screen
    EXPECT_EQ(a.at(600, 300), 0);
    const LitBox frame = lit_box(a.screen(), 1);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.right, 480);
    EXPECT_EQ(frame.bottom, 479);
    // Two full rows of 481 pixels and two columns of 480 - 2 = 478, so that the corners are
    // counted once.
    EXPECT_EQ(frame.count, 2 * 481 + 2 * 478);
}

TEST(RobotDrawing, TriangleNoseAndRearCornersOnBothScreens) {
    struct Case {
        std::int16_t driver;
        int heading;
        int nose_x, nose_y;  // on the screen, the viewport's origin (1, 1) added
        LitBox box;
    };
    const Case cases[] = {
        {0, 0, 13, 6, {9, 6, 17, 16}},      // nose 7 pixels up from (13, 13)
        {0, 90, 20, 13, {10, 9, 20, 17}},   // pointing right
        {0, 180, 13, 20, {9, 10, 17, 20}},  // pointing down
        {5, 0, 13, 4, {9, 4, 17, 12}},      // 640 x 350: centre (13, 9), nose 5 up
    };
    for (const Case& c : cases) {
        Arena a(c.driver);
        a.robot(1).heading = static_cast<std::int16_t>(c.heading);
        draw_robot(a.w.game, 1);
        const std::uint8_t green = c.driver == 0 ? 2 : 1;
        EXPECT_EQ(a.at(c.nose_x, c.nose_y), green) << c.heading;
        const LitBox box = lit_box(a.screen(), green);
        // With driver 5 the robot has colour 1, the same as the frame, so its lit box would take
        // in the frame; only driver 0 can compare the triangle's bounds.
        if (c.driver == 0) {
            EXPECT_EQ(box.left, c.box.left) << c.heading;
            EXPECT_EQ(box.top, c.box.top) << c.heading;
            EXPECT_EQ(box.right, c.box.right) << c.heading;
            EXPECT_EQ(box.bottom, c.box.bottom) << c.heading;
        }
        // The remembered position is in viewport pixels, one less than the 13 seen on the screen.
        EXPECT_EQ(a.robot(1).drawn_x, 12);
        EXPECT_EQ(a.robot(1).drawn_heading, c.heading);
    }
}

TEST(RobotDrawing, EraseBoxOnlyWhenMovedOrTurned) {
    Arena a(0);
    Robot& r = a.robot(2);
    r.x = 500;
    r.y = 500;  // (240, 240) in the viewport, (241, 241) on the screen
    // A background of colour 14 makes the erased box show as 0. Centred on 241, it runs from 231
    // to 251, so 230 and 252 keep the 14.
    a.w.graphics.setfillstyle_solid(14);
    a.w.graphics.bar(200, 200, 280, 280);
    draw_robot(a.w.game, 2);
    EXPECT_EQ(a.at(231, 231), 0);  // the box reaches 10 pixels each way
    EXPECT_EQ(a.at(251, 251), 0);
    EXPECT_EQ(a.at(230, 241), 14);
    EXPECT_EQ(a.at(252, 241), 14);
    EXPECT_EQ(a.at(241, 234), 3);  // robot 2's nose, cyan

    a.w.graphics.putpixel(230, 230, 14);  // inside the box, viewport coordinates
    draw_robot(a.w.game, 2);
    EXPECT_EQ(a.at(231, 231), 14) << "a robot standing still is not erased";
    r.heading = 10;
    draw_robot(a.w.game, 2);
    EXPECT_EQ(a.at(231, 231), 0) << "turning on the spot erases";
}

TEST(RobotDrawing, BarsStandRightOfTheFrameFootAtRowOneHundred) {
    const int armor_columns[] = {627, 614, 602, 589, 576, 563};
    Arena a(0, true);
    for (int r = 1; r <= 6; ++r) {
        a.robot(r).x = 150.0 * r;
        a.robot(r).armor = static_cast<std::int16_t>(100 - r);
        a.robot(r).heat = static_cast<std::int16_t>(50 * r);
        draw_robot(a.w.game, r);
    }
    // Robot 3, for example, has armor 97, so its bar runs from row 100 - 97 = 3 down to 100, and
    // heat 150, which makes 150 / 5 = 30 and tops out at row 70. The column between the two stays
    // black.
    for (int r = 1; r <= 6; ++r) {
        const int bx = armor_columns[r - 1];
        EXPECT_EQ(a.at(bx, 100), r + 1) << r;
        EXPECT_EQ(a.at(bx, r), r + 1) << r;  // height armor: from row 100 - armor
        EXPECT_EQ(a.at(bx, r - 1), 0) << r;
        EXPECT_EQ(a.at(bx + 2, 100 - 10 * r), 9) << r;  // heat / 5 pixels in light blue
        EXPECT_EQ(a.at(bx + 2, 99 - 10 * r), 0) << r;
        EXPECT_EQ(a.at(bx + 1, 100), 0) << r;
    }
    // A lower value erases the column before drawing it again.
    a.robot(1).armor = 40;
    draw_robot(a.w.game, 1);
    EXPECT_EQ(a.at(627, 59), 0);
    EXPECT_EQ(a.at(627, 60), 2);
}

TEST(RobotDrawing, HeatJustBelowZeroDrawsNothingUnderTheFoot) {
    Arena a(0, true);
    const int heat_column = 627 + 2;
    // -7, -6 and -5 divided by 5 are all -1 in whole numbers, which would put the bar's top at row
    // 101, below its foot; -1 gives 0. In each case only the foot pixel may be lit.
    for (const int heat : {-7, -6, -5, -1}) {
        a.robot(1).heat = static_cast<std::int16_t>(heat);
        draw_robot(a.w.game, 1);
        EXPECT_EQ(a.at(heat_column, 100), 9) << heat;
        for (int y = 101; y <= a.w.game.max_y; ++y)
            ASSERT_EQ(a.at(heat_column, y), 0) << heat << " row " << y;
    }
}

TEST(RobotDrawing, NoBarsMeansNothingRightOfTheFrame) {
    Arena a(0, false);
    a.robot(1).heat = 40;
    draw_robot(a.w.game, 1);
    for (int x = 481; x < 640; ++x) {
        for (int y = 0; y < 480; ++y)
            ASSERT_EQ(a.at(x, y), 0) << x << "," << y;
    }
    // The values are recorded as drawn even though no bar was.
    EXPECT_EQ(a.robot(1).drawn_armor, 100);
    EXPECT_EQ(a.robot(1).drawn_heat, 40);
}

TEST(RobotDrawing, SmallPalettesDrawEverythingButTheFrameInTheBrightestColour) {
    struct Case {
        std::int16_t driver;
        std::uint8_t brightest;
    };
    for (const Case c : {Case{1, 3}, Case{5, 1}}) {
        Arena a(c.driver, true);
        for (int r = 1; r <= 6; ++r) {
            a.robot(r).x = 150.0 * r;
            a.robot(r).heat = 100;
            draw_robot(a.w.game, r);
        }
        const int max_x = a.w.game.max_x;
        const int arena_right = static_cast<int>(0.75 * (max_x + 1));
        for (int y = 0; y <= a.w.game.max_y; ++y) {
            for (int x = 0; x <= max_x; ++x) {
                const std::uint8_t color = a.at(x, y);
                // The frame is left out because it keeps colour 1. With driver 1 that differs from
                // the brightest colour, 3; with driver 5 both are 1.
                const bool frame = x == 0 || y == 0 || x == arena_right || y == a.w.game.max_y;
                if (!frame) {
                    ASSERT_TRUE(color == 0 || color == c.brightest) << x << "," << y;
                }
            }
        }
        EXPECT_EQ(a.at(0, 100), 1) << "the frame keeps colour 1";
        EXPECT_EQ(a.at(armor_bar_column(a.w.game, 6), 50), c.brightest);
    }
}

}  // namespace
}  // namespace vx
