#pragma once

#include <string>

#include "graphics/framebuffer.h"

namespace vx {

// Writes the screen as an indexed PNG file in its palette; false when the file cannot be written.
bool save_png(const Framebuffer& screen, const Palette& palette, const std::string& path);

}  // namespace vx
