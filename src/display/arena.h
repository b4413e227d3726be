#pragma once

namespace vx {

struct Game;

// Clears the screen and draws the empty arena; does nothing while graphics are off.
void draw_arena_frame(Game& game);

// Draws live robot r at its place: erase box when it moved or turned, triangle, and its armor
// and heat bars when they changed.
void draw_robot(Game& game, int r);

// The whole picture of the present moment on a cleared screen: the frame, every live robot with
// its bars and every missile in flight. The next draw_robot goes on from this picture.
void draw_whole_arena(Game& game);

}  // namespace vx
