#pragma once

#include "lang/game.h"

namespace vx {

// Clears the screen and draws the empty arena; does nothing while graphics are off.
void draw_arena_frame(Game& game);

// Draws live robot r at its place: erase box when it moved or turned, triangle, and its armor
// and heat bars when they changed.
void draw_robot(Game& game, int r);

}  // namespace vx
