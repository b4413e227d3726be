#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

// The sizes of the game's tables and the encoding of operand words: all that most of the
// program needs of the robot record, in a header that changes when the game does.
constexpr int max_robots = 6;
constexpr int max_code_lines = 400;
constexpr int words_per_line = 12;
constexpr int missile_slots = 10;
constexpr int return_stack_size = 20;
constexpr int variable_count = 26;
constexpr std::size_t max_name = 20;

// Operand words: 10001..10026 name the variables A..Z; every other word is a literal.
constexpr std::int16_t variable_word_base = 10000;
constexpr std::int16_t first_variable_word = 10001;
constexpr std::int16_t last_variable_word = 10026;
// A label line's word 1 is its number plus this marker offset.
constexpr std::int16_t label_marker_offset = 1000;

// Letter position 1..26 of A..Z.
constexpr std::int16_t variable_word(int letter_position) {
    return static_cast<std::int16_t>(variable_word_base + letter_position);
}

}  // namespace vx
