#pragma once

namespace vx {

struct Game;

// Writes the six status rows of every robot (name, armor, location, heading, speed, heat) at the
// start of the cursor's row and leaves the cursor where the next refresh will write over them.
void write_status_rows(Game& game);

}  // namespace vx
