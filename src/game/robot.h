#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/limits.h"
#include "game/program_source.h"
#include "game/robot_stats.h"

namespace vx {

struct Missile {
    double active = 0.0;  // above 0 while in flight
    double travelled = 0.0;
    double range = 0.0;
    double dx = 0.0;
    double dy = 0.0;
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Missile&, const Missile&) = default;
};

// One compiled program line: words 1..12 (index 0 unused).
struct CodeLine {
    std::array<std::int16_t, words_per_line + 1> words{};
    std::int16_t& operator[](int w) { return words[static_cast<std::size_t>(w)]; }
    std::int16_t operator[](int w) const { return words[static_cast<std::size_t>(w)]; }
    friend bool operator==(const CodeLine&, const CodeLine&) = default;
};

struct Robot {
    double x = 0.0;
    double y = 0.0;
    std::int16_t drawn_x = -1;
    std::int16_t drawn_y = -1;
    std::int16_t drawn_heading = -1;
    std::int16_t heading = 0;
    std::int16_t target_heading = 0;
    std::int16_t heat = 0;
    std::int16_t drawn_heat = -1;
    std::int16_t speed = 0;
    std::int16_t target_speed = 0;
    std::int16_t armor = 0;
    std::int16_t drawn_armor = 0;
    std::int16_t hit_armor = 0;
    double scan_arc = 10.0;
    double missile_range = 1000.0;
    double shift = 0.0;
    double scan_distance = 5000.0;
    std::string file_name;
    std::string name;
    std::uint8_t delay_ticks = 0;
    std::uint8_t reload_ticks = 0;
    std::int16_t program_counter = 0;
    std::int16_t line_count = 0;
    bool overburn = false;
    bool keep_shift = false;
    // Lines 1..400, slots 1..10, entries 1..20 (index 0 unused).
    std::array<CodeLine, max_code_lines + 1> code{};
    std::array<Missile, missile_slots + 1> missiles{};
    std::array<std::int16_t, return_stack_size + 1> return_stack{};
    // Index 0..25 for the letters A..Z.
    std::array<std::int16_t, variable_count> variables{};
    // D, S, X and Y hold the heading, speed and position of this turn (see operand_value).
    bool system_variables_current = false;
    std::int16_t return_depth = 0;
    std::int16_t wins = 0;
    MatchStats stats;
    // Set by the loader; read by traces and diagnostics, never by the game.
    ProgramSource source;

    // Variable of letter position 1..26 (A..Z).
    std::int16_t& variable(int letter_position) {
        return variables[static_cast<std::size_t>(letter_position - 1)];
    }
    std::int16_t variable(int letter_position) const {
        return variables[static_cast<std::size_t>(letter_position - 1)];
    }
    bool alive() const { return armor > 0; }
    friend bool operator==(const Robot&, const Robot&) = default;
};

// Robot r's colour, on the console and on the screen alike.
constexpr int robot_color(int r) {
    return r + 1;
}

// Letter positions of the system variables.
constexpr int letter_position(char letter) {
    return letter - 'A' + 1;
}

}  // namespace vx
