#pragma once

#include <array>
#include <cstdint>
#include <string>
#include "game/game.h"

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

// `v` with one decimal, as printf's "%.1f" and std::to_chars write it ("-0.0" included),
// without their cost: trace lines carry many.
void append_decimal(std::string& out, double v);

// `state` made that of `robot` (in place: a trace takes it at every step of a statement).
void take_state(RobotState& state, const Robot& robot);

// The parts of a trace line that never change during a run, made once for each line of a program.
// The condition at word w of a line as a program writes it: "X<500", "ENEMY", "A=B".
std::string condition_text(const CodeLine& line, int w);
// The action at word w as a program writes it: "FIRE", "MOVE 50", "A=5".
std::string action_text(const CodeLine& line, int w);

// The rest is added to the end of `out`, so that a line is made in one piece.

// After the condition's text, whether it held and the values it compared, from the state
// before and after it was tested: " held (scan 212.4)", " failed (x 612.0, A 500)".
void append_condition_outcome(std::string& out, const Game& game, int r, const CodeLine& line,
                              int w, bool held, const RobotState& before, const RobotState& after);

// After the action's text and ": ", what it did: "missile in slot 2", "target speed 50".
void append_action_outcome(std::string& out, const Game& game, int r, const CodeLine& line, int w,
                           const RobotState& before, const RobotState& after);

// The variables a statement changed, the five that follow the robot left out: " | A 0 -> 5";
// nothing when none changed.
using Variables = std::array<std::int16_t, variable_count>;
void append_variable_changes(std::string& out, const Variables& before, const Variables& after);

// Robot r at the end of a tick, with its turret's direction in the arena and the nearest other
// live robot's bearing and distance, to the end of the line: " at (312.4, 500.0) heading 90
// speed 50 heat 12 armor 88 turret 135 nearest #2 bearing 47 distance 230.5\n" ("nearest none"
// when it is alone).
void append_robot_summary(std::string& out, const Game& game, int r);

}  // namespace vx
