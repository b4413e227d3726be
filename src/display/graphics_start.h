#pragma once

namespace vx {

struct Game;

// Opens the graphics screen for `graphics_driver` and records its size and colours in the game;
// a driver or font that cannot be registered, or a screen that cannot be opened, ends the run.
void start_graphics(Game& game);

}  // namespace vx
