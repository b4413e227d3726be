#include "display/robot_labels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "display/label_places.h"
#include "display/screen.h"
#include "game/game.h"
#include "graphics/canvas.h"
#include "graphics/embedded_fonts.h"
#include "graphics/stroke_text.h"
#include "lang/angles.h"

namespace vx {

namespace {

constexpr double turret_reach = 60.0;   // arena units
constexpr double unseen_reach = 100.0;  // a scan that found nothing: a short arc
constexpr double found_below = 2000.0;  // a scan that found a robot reports less
constexpr int arc_steps = 8;
constexpr double text_scale = 0.5;

// The robot's colour as the arena draws it on this screen.
std::uint8_t robot_color(const Game& game, int r) {
    int color = std::min(r + 1, game.max_color);
    if (game.max_color < 7) color = game.max_color;
    return static_cast<std::uint8_t>(color);
}

}  // namespace

RobotLabels::RobotLabels(const Game& game)
    : game_(game), font_(parse_jhf(embedded_font_text(GraphicsFont::small))) {}

void RobotLabels::draw_over(Framebuffer& copy) const {
    if (game_.max_x == 0) return;  // no match drawn yet
    // Inside the arena's frame, as the robots are drawn.
    Canvas canvas(copy, 1, 1, {1, 1, static_cast<int>(arena_width(game_)) - 1, game_.max_y - 1});
    const double aspect = (4.0 * copy.height) / (3.0 * copy.width);
    const auto point = [&](const Robot& robot, double degrees, double reach) {
        const double a = radians(degrees);
        return to_screen(game_, robot.x + std::sin(a) * reach, robot.y - std::cos(a) * reach);
    };
    for (int r = 1; r <= game_.robot_count; ++r) {
        const Robot& robot = game_.robot(r);
        if (!robot.alive()) continue;
        const std::uint8_t color = robot_color(game_, r);
        const ScreenPoint at = to_screen(game_, robot.x, robot.y);
        const double turret = robot.heading + robot.shift;
        const double reach = robot.scan_distance < found_below ? robot.scan_distance : unseen_reach;
        ScreenPoint last = point(robot, turret - robot.scan_arc, reach);
        canvas.line(at.x, at.y, last.x, last.y, color);
        for (int k = 1; k <= arc_steps; ++k) {
            const double a = turret - robot.scan_arc + 2.0 * robot.scan_arc * k / arc_steps;
            const ScreenPoint next = point(robot, a, reach);
            canvas.line(last.x, last.y, next.x, next.y, color);
            last = next;
        }
        canvas.line(at.x, at.y, last.x, last.y, color);
        const ScreenPoint aim = point(robot, turret, turret_reach);
        canvas.line(at.x, at.y, aim.x, aim.y,
                    game_.max_color > 0 ? static_cast<std::uint8_t>(game_.max_color) : color);
    }
    if (font_) draw_names(canvas, aspect);
}

// Beside their robots, apart from each other and inside the arena's frame.
void RobotLabels::draw_names(Canvas& canvas, double aspect) const {
    const int height = static_cast<int>(std::lround(font_->height() * text_scale * aspect));
    std::vector<LabelAnchor> anchors;
    std::vector<int> shown;
    for (int r = 1; r <= game_.robot_count; ++r) {
        const Robot& robot = game_.robot(r);
        if (!robot.alive()) continue;
        const ScreenPoint at = to_screen(game_, robot.x, robot.y);
        anchors.push_back({at.x, at.y, stroke_text_width(*font_, text_scale, robot.name), height});
        shown.push_back(r);
    }
    const LabelBox area{0, 0, static_cast<int>(arena_width(game_)) - 2, game_.max_y - 2};
    const std::vector<LabelBox> places = label_places(anchors, area);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        draw_stroke_text(canvas, *font_, {text_scale, text_scale * aspect}, places[i].left,
                         places[i].top, game_.robot(shown[i]).name, robot_color(game_, shown[i]));
    }
}

}  // namespace vx
