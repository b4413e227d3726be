#pragma once

#include <cstdint>

namespace vx {

struct Game;

struct ScreenPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// Width and height of the arena area: the left three quarters of the screen, full height.
double arena_width(const Game& game);
double arena_height(const Game& game);

// An arena point (0..1000 on both axes) as a pixel relative to the arena viewport.
ScreenPoint to_screen(const Game& game, double x, double y);

// Sets the drawing colour, adapted to small palettes; does nothing while graphics are off.
void set_draw_color(Game& game, int color);

// The viewports: the arena (clipped to inside the frame) and the whole screen.
void set_arena_viewport(Game& game);
void set_full_viewport(Game& game);

}  // namespace vx

namespace vx {

// Screen column of robot r's armor bar; its heat bar stands two pixels to the right.
int armor_bar_column(const Game& game, int r);

}  // namespace vx
