#pragma once

#include <string_view>

#include "graphics/graphics.h"

namespace vx {

// The .jhf text built into the program for a font. The default font is drawn with the
// sans-serif strokes at a smaller scale.
std::string_view embedded_font_text(GraphicsFont font);

}  // namespace vx
