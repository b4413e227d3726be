#pragma once

#include <cstdint>

#include "game/robot.h"

namespace vx {

// What the statements share: reading a line's words, and the delay that several of them add.

// Word w of a line. A line reads as if it went on with zeros after word 12, so a statement whose
// operands would lie past the end sees 0 there and nothing outside the line is ever touched.
inline std::int16_t line_word(const CodeLine& line, int w) {
    return w >= 1 && w <= words_per_line ? line[w] : std::int16_t{0};
}

// Delay counts whole ticks the robot sits out; it wraps at 256.
inline void add_delay(Robot& robot, int ticks) {
    robot.delay_ticks = static_cast<std::uint8_t>(robot.delay_ticks + ticks);
}

}  // namespace vx
