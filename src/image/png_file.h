#pragma once

#include <string>

#include "graphics/framebuffer.h"

namespace vx {

// Writes the screen as an indexed PNG file in its palette. Returns why the file could not be
// written (a full disk, a file-size limit, no such folder), empty when it was; a failed file is
// removed.
std::string save_png(const Framebuffer& screen, const Palette& palette, const std::string& path);

}  // namespace vx
