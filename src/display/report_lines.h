#pragma once

#include <string_view>

#include "platform/console.h"

namespace vx {

// The results reports are written a whole line at a time.

void line_ends(Console& console, int n);

// One line in `color`. Report lines name robots, whose names come from the configuration file,
// so the text is written as file text.
void write_line(Console& console, int color, std::string_view text);

}  // namespace vx
