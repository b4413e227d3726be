#include "display/robot_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "display/arena.h"
#include "display/graphics_start.h"
#include "display/screen.h"
#include "fakes/fakes.h"
#include "fakes/robots.h"

namespace vx {
namespace {

// Two robots on the VGA screen; robot 1's turret points right, its last scan found a robot 200
// units away within 20 degrees either side.
struct Labels : ::testing::Test {
    fake::World w;
    Game& g = w.game;

    void SetUp() override {
        start_graphics(g);
        Robot& one = fake::put_robot(g, 1, 300, 500, 0);
        one.name = "Scout";
        one.shift = 90;
        one.scan_arc = 20;
        one.scan_distance = 200;
        fake::put_robot(g, 2, 700, 200, 180).name = "Tank";
        draw_whole_arena(g);
    }
    // The colours of the pixel `units` away from robot r towards `degrees` on the screen and of
    // the pixels around it: `color` when any of them has it, else the pixel's own.
    int at(const Framebuffer& f, int r, double degrees, double units, int color) const {
        const Robot& robot = g.robot(r);
        const double a = degrees / 180.0 * 3.1415926535;
        const ScreenPoint p =
            to_screen(g, robot.x + std::sin(a) * units, robot.y - std::cos(a) * units);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (f.at(p.x + 1 + dx, p.y + 1 + dy) == color) return color;
        return f.at(p.x + 1, p.y + 1);
    }
    static int count(const Framebuffer& f, std::uint8_t color) {
        return static_cast<int>(std::count(f.pixels.begin(), f.pixels.end(), color));
    }
};

TEST_F(Labels, NameTurretAndScanArcOnACopyAndNeverOnTheScreen) {
    const Framebuffer screen = w.graphics.screen();
    Framebuffer copy = screen;
    RobotLabels(g).draw_over(copy);
    EXPECT_EQ(w.graphics.screen().pixels, screen.pixels);
    EXPECT_EQ(at(copy, 1, 90, 40, 15), 15) << "the turret, in white";
    EXPECT_EQ(at(copy, 1, 70, 120, 2), 2) << "the arc's edge, in the robot's colour";
    EXPECT_EQ(at(copy, 1, 110, 120, 2), 2);
    EXPECT_EQ(at(copy, 1, 90, 200, 2), 2) << "the arc, at the distance found";
    EXPECT_EQ(at(screen, 1, 90, 200, 2), 0);
    // Each name in its robot's colour: many more pixels of both colours than the robots have.
    EXPECT_GT(count(copy, 3), count(screen, 3) + 40);
    EXPECT_GT(count(copy, 2), count(screen, 2) + 100);
}

TEST_F(Labels, AWreckHasNone) {
    g.robot(2).armor = 0;
    Framebuffer copy = w.graphics.screen();
    RobotLabels(g).draw_over(copy);
    EXPECT_EQ(std::count(copy.pixels.begin(), copy.pixels.end(), 3),
              std::count(w.graphics.screen().pixels.begin(), w.graphics.screen().pixels.end(), 3));
}

}  // namespace
}  // namespace vx
