#pragma once

#include <optional>

#include "graphics/canvas.h"
#include "graphics/stroke_font.h"
#include "window/screen_overlay.h"

namespace vx {

struct Game;

// Who is who in the arena, for the window's L: each live robot's name beside it in its colour,
// its turret's direction, and the arc of its scan (as wide as its scan arc either side of the
// turret, as far as its last scan found a robot). Drawn on a copy of the screen.
class RobotLabels : public ScreenOverlay {
  public:
    explicit RobotLabels(const Game& game);
    void draw_over(Framebuffer& copy) const override;

  private:
    void draw_names(Canvas& canvas, double aspect) const;

    const Game& game_;
    std::optional<StrokeFont> font_;
};

}  // namespace vx
