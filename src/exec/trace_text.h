#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "game/game.h"

namespace vx {

// The text trace lines are made in: it grows as a string does, but its appends are inline,
// since a trace adds a dozen pieces to every line, and pieces can be written straight into it.
class TraceText {
  public:
    void append(const char* text, std::size_t n) {
        std::memcpy(room(n), text, n);
        size_ += n;
    }
    TraceText& operator+=(std::string_view text) {
        append(text.data(), text.size());
        return *this;
    }
    TraceText& operator+=(char c) {
        *room(1) = c;
        ++size_;
        return *this;
    }
    // Where up to `n` more characters can be written; keep_to(end) then keeps them.
    char* room(std::size_t n) {
        if (n > capacity_ - size_) grow(n);
        return data_.get() + size_;
    }
    void keep_to(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    // Drops what follows the first `n` characters.
    void cut(std::size_t n) { size_ = std::min(size_, n); }

  private:
    void grow(std::size_t n);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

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
    std::uint32_t in_flight = 0;  // bit j for missile slot j
    static_assert(missile_slots < 32);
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
void append_condition_outcome(TraceText& out, const Game& game, int r, const CodeLine& line, int w,
                              bool held, const RobotState& before, const RobotState& after);

// After the action's text and ": ", what it did: "missile in slot 2", "target speed 50".
void append_action_outcome(TraceText& out, const Game& game, int r, const CodeLine& line, int w,
                           const RobotState& before, const RobotState& after);

// The variables a statement changed, the five that follow the robot left out: " | A 0 -> 5";
// nothing when none changed.
using Variables = std::array<std::int16_t, variable_count>;
void append_variable_changes(TraceText& out, const Variables& before, const Variables& after);

// Robot r at the end of a tick, with its turret's direction in the arena and the nearest other
// live robot's bearing and distance, to the end of the line: " at (312.4, 500.0) heading 90
// speed 50 heat 12 armor 88 turret 135 nearest #2 bearing 47 distance 230.5\n" ("nearest none"
// when it is alone).
// `turret` keeps the turret's direction of the robot's last state line: most ticks leave the
// heading and the turret's shift as they were, and working the direction out costs divisions.
struct TurretMemo {
    bool known = false;
    std::int16_t heading = 0;
    double shift = 0.0;
    int degrees = 0;
};
void append_robot_summary(TraceText& out, const Game& game, int r, TurretMemo& turret);

}  // namespace vx
