#pragma once

#include <cstdint>
#include <vector>

#include "graphics/framebuffer.h"

namespace vx {

// `screen` made `width` x `height` pixels (each at most the screen's own size) without losing a
// line: every pixel of the result covers a block of screen pixels and takes the highest colour
// number among them, so that a one-pixel line or dot on black is never dropped, as taking one
// pixel of each block would drop it. Row after row, into `out`.
void shrink_keeping_lines(const Framebuffer& screen, int width, int height,
                          std::vector<std::uint8_t>& out);

}  // namespace vx
