#include "physics/motion.h"

#include <cmath>
#include <cstdlib>

#include "game/game.h"
#include "physics/damage.h"
#include "physics/geometry.h"
#include "support/text.h"

namespace vx {

namespace {

constexpr int turn_rate = 15;
constexpr int overburn_turn_rate = 22;
constexpr int turn_heat = 1;
constexpr int overburn_turn_heat = 3;
constexpr int speed_change = 5;
constexpr int overburn_speed_change = 8;
constexpr int speed_change_heat = 3;
constexpr int overburn_speed_change_heat = 2;
constexpr int overburn_heat = 3;
constexpr int cooling = 8;
constexpr int heat_ceiling = 550;
constexpr int top_speed = 100;
constexpr double distance_per_speed = 0.07;
constexpr double collision_distance = 10.0;

constexpr int heat_damage_threshold = 300;
constexpr int heat_damage_odds = 10;
constexpr int meltdown_threshold = 500;
constexpr int meltdown_odds = 30;
constexpr int meltdown_damage = 100;

// Speed limits of heat, applied in this order, each to the result of the one before.
struct SpeedLimit {
    int heat_above;
    int speed;
};
constexpr SpeedLimit speed_limits[] = {{250, 50}, {200, 70}, {150, 85}, {100, 95}};

void add_heat(Robot& robot, int amount) {
    robot.heat = low_word(robot.heat + amount);
}

// One 360-degree correction each way: far-off values come back over several ticks.
void normalise(std::int16_t& degrees) {
    if (degrees < 0) degrees = low_word(degrees + 360);
    if (degrees >= 360) degrees = low_word(degrees - 360);
}

void normalise_headings(Robot& robot) {
    normalise(robot.target_heading);
    normalise(robot.heading);
}

// The shorter way round; exactly 180 apart turns away from the target's numeric value.
void turn(Robot& robot) {
    if (robot.target_heading == robot.heading) return;
    const int rate = robot.overburn ? overburn_turn_rate : turn_rate;
    const int d = std::abs(robot.target_heading - robot.heading);
    if (d <= rate) {
        robot.heading = robot.target_heading;
        return;
    }
    const bool clockwise = (robot.target_heading > robot.heading) == (d < 180);
    robot.heading = low_word(robot.heading + (clockwise ? rate : -rate));
    add_heat(robot, robot.overburn ? overburn_turn_heat : turn_heat);
}

// Keeps the turret pointing the same way in the arena while the robot turns under it.
void hold_turret(Robot& robot, std::int16_t heading_before) {
    if (robot.keep_shift) robot.shift -= static_cast<double>(robot.heading) - heading_before;
}

void wrap_shift(Robot& robot) {
    if (robot.shift >= 360.0) robot.shift -= 360.0;
    if (robot.shift < 0.0) robot.shift += 360.0;
}

void clamp_speeds(Robot& robot) {
    if (robot.speed > top_speed) robot.speed = top_speed;
    if (robot.target_speed > top_speed) robot.target_speed = top_speed;
    if (robot.target_speed < 0) robot.target_speed = 0;
    if (robot.speed < 0) robot.speed = 0;
}

void accelerate(Robot& robot) {
    const int change = robot.overburn ? overburn_speed_change : speed_change;
    const int e = std::abs(robot.target_speed - robot.speed);
    if (e <= change) {
        robot.speed = robot.target_speed;
        return;
    }
    robot.speed = low_word(robot.speed + (robot.target_speed > robot.speed ? change : -change));
    add_heat(robot, robot.overburn ? overburn_speed_change_heat : speed_change_heat);
}

void burn(Robot& robot) {
    if (robot.overburn) add_heat(robot, overburn_heat);
}

// Cooling comes off any positive heat, so 1..7 ends slightly negative until the next step.
void bound_and_cool(Robot& robot) {
    if (robot.heat < 0) robot.heat = 0;
    if (robot.heat > 0) add_heat(robot, -cooling);
    if (robot.heat > heat_ceiling) robot.heat = heat_ceiling;
}

void heat_damage(Game& game, int i) {
    if (game.robot(i).heat <= heat_damage_threshold) return;
    if (game.random_below(heat_damage_odds) == 1) damage_robot(game, i, 1, {DamageCause::heat});
}

void limit_speed(Robot& robot) {
    for (const SpeedLimit& limit : speed_limits) {
        if (robot.speed > limit.speed && robot.heat > limit.heat_above) robot.speed = limit.speed;
    }
    if (robot.speed > top_speed) robot.speed = top_speed;
}

struct Step {
    double x;
    double y;
};

Step step_of(const Robot& robot) {
    const UnitVector v = heading_vector(robot.heading);
    return {v.sin * robot.speed * distance_per_speed,
            0.0 - v.cos * robot.speed * distance_per_speed};
}

void stop(Robot& robot) {
    robot.target_speed = 0;
    robot.speed = 0;
}

// Every live robot the step would bring too close: both take a point and stop, and robot i
// stays where it is. Later robots are tested against the zero step.
void collide(Game& game, int i, Step& step) {
    for (int j = 1; j <= game.robot_count; ++j) {
        if (j == i) continue;
        const Robot& robot = game.robot(i);
        const Robot& other = game.robot(j);
        if (!other.alive() || !closer_than(robot.x + step.x, robot.y + step.y, other.x, other.y,
                                           collision_distance)) {
            continue;
        }
        damage_robot(game, i, 1, {DamageCause::collision, j});
        damage_robot(game, j, 1, {DamageCause::collision, i});
        stop(game.robot(i));
        stop(game.robot(j));
        step = {0.0, 0.0};
    }
}

void move(Robot& robot, Step step) {
    robot.x += step.x;
    robot.y += step.y;
}

void hit_wall(Game& game, int i) {
    stop(game.robot(i));
    damage_robot(game, i, 1, {DamageCause::wall});
}

// Each wall crossed puts the robot back on it, stops it and costs a point.
void meet_walls(Game& game, int i) {
    Robot& robot = game.robot(i);
    if (robot.x > arena_high) {
        robot.x = arena_high;
        hit_wall(game, i);
    }
    if (robot.x < arena_low) {
        robot.x = arena_low;
        hit_wall(game, i);
    }
    if (robot.y < arena_low) {
        robot.y = arena_low;
        hit_wall(game, i);
    }
    if (robot.y > arena_high) {
        robot.y = arena_high;
        hit_wall(game, i);
    }
}

}  // namespace

void motion_step(Game& game, int i) {
    Robot& robot = game.robot(i);
    normalise_headings(robot);
    const std::int16_t heading_before = robot.heading;
    turn(robot);
    normalise_headings(robot);
    hold_turret(robot, heading_before);
    wrap_shift(robot);
    clamp_speeds(robot);
    accelerate(robot);
    burn(robot);
    bound_and_cool(robot);
    heat_damage(game, i);
    limit_speed(robot);
    Step step = step_of(robot);
    collide(game, i, step);
    move(robot, step);
    meet_walls(game, i);
}

void overheat_check(Game& game, int i) {
    if (game.robot(i).heat <= meltdown_threshold) return;
    if (game.random_below(meltdown_odds) == 1) {
        damage_robot(game, i, meltdown_damage, {DamageCause::heat});
    }
}

}  // namespace vx
