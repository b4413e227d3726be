#include "lang/reset.h"

#include "game/game.h"

namespace vx {

void place_robot(Game& game, int r) {
    Robot& robot = game.robot(r);
    for (int m = 1; m <= game.settings.max_missiles && m <= missile_slots; ++m) {
        robot.missiles[static_cast<std::size_t>(m)].active = 0.0;
    }
    robot.x = game.random_below(900) + 50;
    robot.y = game.random_below(900) + 50;
    robot.hit_armor = 100;
    robot.target_heading = static_cast<std::int16_t>(game.random_below(360));
    robot.heading = robot.target_heading;
    robot.drawn_armor = 0;
    robot.heat = 0;
    robot.overburn = false;
    robot.speed = 0;
    robot.target_speed = 0;
    robot.armor = 100;
    robot.stats = MatchStats{};
}

void reset_program_state(Game& game, int r) {
    Robot& robot = game.robot(r);
    robot.scan_distance = 5000.0;
    robot.scan_arc = 10.0;
    robot.missile_range = 1000.0;
    robot.shift = 0.0;
    robot.delay_ticks = 0;
    robot.reload_ticks = 0;
    robot.program_counter = 0;
    robot.return_depth = 0;
    robot.keep_shift = false;
    robot.return_stack.fill(0);
    robot.variables.fill(0);
    robot.system_variables_current = false;
    robot.target_speed = robot.speed;
    robot.target_heading = robot.heading;
}

void reset_robot(Game& game, int r) {
    place_robot(game, r);
    reset_program_state(game, r);
}

}  // namespace vx
