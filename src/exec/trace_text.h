#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lang/game.h"

namespace vx {

// What a trace line says about one robot: the fields a statement can change or compare, taken
// before and after each step of the statement.
struct RobotState {
    double x = 0.0, y = 0.0;
    std::int16_t heading = 0, target_heading = 0, heat = 0, speed = 0, target_speed = 0;
    std::int16_t armor = 0, hit_armor = 0;
    double scan_arc = 0.0, missile_range = 0.0, shift = 0.0, scan_distance = 0.0;
    std::uint8_t delay_ticks = 0, reload_ticks = 0;
    std::int16_t program_counter = 0, return_depth = 0;
    bool overburn = false, keep_shift = false;
    std::array<std::int16_t, variable_count> variables{};
    std::array<bool, missile_slots + 1> in_flight{};
};

RobotState state_of(const Robot& robot);

// The condition at word w of a line as a program writes it: "X<500", "ENEMY", "A=B".
std::string condition_text(const CodeLine& line, int w);

// Whether it held and the values it compared, from the state before and after it was tested:
// "ENEMY held (scan 212.4)", "X<A failed (x 612.0, A 500)".
std::string condition_outcome(const Game& game, int r, const CodeLine& line, int w, bool held,
                              const RobotState& before, const RobotState& after);

// The action at word w and what it did: "FIRE: missile in slot 2", "MOVE 50: target speed 50".
std::string action_outcome(const Game& game, int r, const CodeLine& line, int w,
                           const RobotState& before, const RobotState& after);

// The variables a statement changed, the five that follow the robot left out: "A 0 -> 5".
std::string variable_changes(const RobotState& before, const RobotState& after);

// Robot r at the end of a tick, with its turret's direction in the arena and the nearest other
// live robot's bearing and distance: "at (312.4, 500.0) heading 90 speed 50 heat 12 armor 88
// turret 135 nearest #2 bearing 47 distance 230.5" ("nearest none" when it is alone).
std::string robot_summary(const Game& game, int r);

// A distance as traces show it: one decimal, or "nothing" for a scan that found none.
std::string finding_text(double distance);

}  // namespace vx
