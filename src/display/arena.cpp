#include "display/arena.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "display/effects.h"
#include "display/screen.h"
#include "game/game.h"
#include "lang/angles.h"

namespace vx {

namespace {

constexpr double nose_factor = 1.0 / 65.0;
constexpr double rear_factor = 0.01;
constexpr int frame_color = 1;
constexpr int heat_bar_color = 9;
constexpr int bar_foot = 100;

int rounded(double v) {
    return static_cast<int>(std::round(v));
}

ScreenPoint corner(const Game& game, ScreenPoint centre, int angle, double factor) {
    const double a = radians(angle);
    return {
        static_cast<std::int16_t>(centre.x + rounded(std::sin(a) * arena_width(game) * factor)),
        static_cast<std::int16_t>(centre.y + rounded(-std::cos(a) * arena_height(game) * factor))};
}

void erase_box(Game& game, ScreenPoint p) {
    const int ex = rounded(0.02 * arena_width(game));
    const int ey = rounded(0.02 * arena_height(game));
    game.graphics.setfillstyle_solid(0);
    game.graphics.bar(p.x - ex, p.y - ey, p.x + ex, p.y + ey);
}

void draw_triangle(Game& game, int r, ScreenPoint p, int heading) {
    const ScreenPoint nose = corner(game, p, heading, nose_factor);
    const ScreenPoint left = corner(game, p, heading + 130, rear_factor);
    const ScreenPoint right = corner(game, p, heading - 130, rear_factor);
    set_draw_color(game, robot_color(r));
    game.graphics.line(nose.x, nose.y, left.x, left.y);
    game.graphics.line(left.x, left.y, right.x, right.y);
    game.graphics.line(right.x, right.y, nose.x, nose.y);
}

// One bar column: erased over its full height, then drawn up from its foot. A negative height
// (heat just below 0) shows the foot alone: nothing is drawn below it, where no erase reaches.
void draw_bar(Game& game, int column, int height, int color) {
    set_full_viewport(game);
    game.graphics.setcolor(0);
    game.graphics.line(column, 0, column, bar_foot);
    set_draw_color(game, color);
    game.graphics.line(column, bar_foot - std::max(height, 0), column, bar_foot);
    set_arena_viewport(game);
}

}  // namespace

void draw_arena_frame(Game& game) {
    if (!game.draws()) return;
    set_full_viewport(game);
    game.graphics.cleardevice();
    game.graphics.setcolor(frame_color);
    game.graphics.rectangle(0, 0, static_cast<int>(arena_width(game)), game.max_y);
    set_arena_viewport(game);
}

void draw_robot(Game& game, int r) {
    Robot& robot = game.robot(r);
    const ScreenPoint p = to_screen(game, robot.x, robot.y);
    if (p.x != robot.drawn_x || p.y != robot.drawn_y || robot.heading != robot.drawn_heading) {
        erase_box(game, p);
    }
    draw_triangle(game, r, p, robot.heading);
    const int column = armor_bar_column(game, r);
    if (robot.armor != robot.drawn_armor && game.settings.bars_on) {
        draw_bar(game, column, robot.armor, robot_color(r));
    }
    robot.drawn_armor = robot.armor;
    if (robot.heat != robot.drawn_heat && game.settings.bars_on) {
        draw_bar(game, column + 2, static_cast<int>(robot.heat / 5), heat_bar_color);
    }
    robot.drawn_heat = robot.heat;
    robot.drawn_x = p.x;
    robot.drawn_y = p.y;
    robot.drawn_heading = robot.heading;
}

void draw_whole_arena(Game& game) {
    if (!game.draws()) return;
    draw_arena_frame(game);
    // Values no robot has, so that every live robot and both its bars are drawn afresh.
    constexpr std::int16_t never = std::numeric_limits<std::int16_t>::min();
    for (int r = 1; r <= game.robot_count; ++r) {
        Robot& robot = game.robot(r);
        robot.drawn_x = robot.drawn_y = robot.drawn_heading = never;
        robot.drawn_armor = robot.drawn_heat = never;
        if (robot.alive()) draw_robot(game, r);
    }
    for (int r = 1; r <= game.robot_count; ++r) {
        for (int m = 1; m <= game.settings.max_missiles; ++m) {
            const Missile& missile = game.robot(r).missiles[static_cast<std::size_t>(m)];
            if (missile.active > 0.0) draw_missile(game, missile.x, missile.y);
        }
    }
}

}  // namespace vx
