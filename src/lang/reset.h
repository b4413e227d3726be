#pragma once

namespace vx {

struct Game;

// Puts robot r at a random starting place with full armor and no missiles in flight.
void place_robot(Game& game, int r);
// Restarts robot r's program and scan settings without moving it (also the RESET statement).
void reset_program_state(Game& game, int r);
// place_robot, then reset_program_state.
void reset_robot(Game& game, int r);

}  // namespace vx
