#pragma once

namespace vx {

struct Game;

// The short-lived drawing of a battle: explosions, laser beams, missiles and the bars of a
// destroyed robot. Each does nothing while graphics are off; tones sound only with sound on.
// Drawing is relative to the arena viewport, which is current during a match.

// Rings around an arena point, `spacing` arena units apart, with a 40 Hz click; after a 4 ms
// wait they are drawn again in black, erasing them with whatever lay under them.
void draw_burst(Game& game, double x, double y, int rings, int spacing, int color);

// The laser beam between two arena points, with its 1000 Hz tone.
void show_laser_beam(Game& game, double x1, double y1, double x2, double y2);
// The tone once more for 3 ms, then the same beam drawn again in black.
void clear_laser_beam(Game& game, double x1, double y1, double x2, double y2);

// A flying missile's pixel, drawn in the brightest colour or erased.
void draw_missile(Game& game, double x, double y);
void erase_missile(Game& game, double x, double y);

// Blacks out both bar columns of robot r over their full height.
void erase_bar_columns(Game& game, int r);

}  // namespace vx
