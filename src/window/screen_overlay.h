#pragma once

#include "graphics/framebuffer.h"

namespace vx {

// Drawing that the window shows over the screen on request, made on a copy of the screen so
// that the screen itself (and every picture saved or recorded of it) stays as the game drew it.
class ScreenOverlay {
  public:
    virtual ~ScreenOverlay() = default;
    virtual void draw_over(Framebuffer& copy) const = 0;
};

}  // namespace vx
