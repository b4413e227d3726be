#pragma once

#include <cstdint>

#include "lang/robot.h"

namespace vx {

// Word w of a line. A line reads as if it went on with zeros after word 12, so a statement whose
// operands would lie past the end sees 0 there and nothing outside the line is ever touched.
inline std::int16_t line_word(const CodeLine& line, int w) {
    return w >= 1 && w <= words_per_line ? line[w] : std::int16_t{0};
}

// Condition opcodes lie strictly between these; everything else in a chain is the action.
constexpr std::int16_t first_condition_opcode = 101;
constexpr std::int16_t last_condition_opcode = 289;

inline bool is_condition(std::int16_t word) {
    return word >= first_condition_opcode && word <= last_condition_opcode;
}

}  // namespace vx
