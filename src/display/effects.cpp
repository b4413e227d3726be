#include "display/effects.h"

#include <cmath>

#include "display/screen.h"
#include "game/game.h"

namespace vx {

namespace {

constexpr int click_hertz = 40;
constexpr int click_ms = 4;
constexpr int beam_hertz = 1000;
constexpr int beam_ms = 3;
constexpr int beam_color = 9;
constexpr int bar_foot = 100;
constexpr int heat_bar_offset = 2;

// Sounds and waits go with a picture that someone watches, not with one drawn only to be
// recorded.
bool watched(const Game& game) {
    return game.settings.graphics_on;
}

void tone(Game& game, int hertz) {
    if (watched(game) && game.settings.sound_on) game.speaker.sound(hertz);
}

void silence(Game& game) {
    if (watched(game) && game.settings.sound_on) game.speaker.nosound();
}

// A drawing that is erased again at once stays on the screen for `milliseconds`; a recording
// takes it into the picture of its tick.
void hold_briefly(Game& game, int milliseconds) {
    if (game.recorder != nullptr) game.recorder->transient_shown();
    if (watched(game)) game.wait(milliseconds);
}

// Ring n's radius in pixels: arena units scaled like the arena's horizontal mapping.
int ring_radius(const Game& game, int spacing, int n) {
    return static_cast<int>(std::round((spacing * n) / 1000.0 * (game.max_x + 1) * 0.75 * 0.95));
}

void draw_rings(Game& game, ScreenPoint centre, int rings, int spacing) {
    for (int n = 1; n <= rings; ++n) {
        game.graphics.circle(centre.x, centre.y, ring_radius(game, spacing, n));
    }
}

void beam_line(Game& game, double x1, double y1, double x2, double y2) {
    const ScreenPoint from = to_screen(game, x1, y1);
    const ScreenPoint to = to_screen(game, x2, y2);
    game.graphics.line(from.x, from.y, to.x, to.y);
}

// Kept out of line, so that a missile's drawing and erasing inline as a test of draws() and a
// call.
[[gnu::noinline]] void plot_missile(Game& game, double x, double y, int color) {
    const ScreenPoint p = to_screen(game, x, y);
    game.graphics.putpixel(p.x, p.y, color);
}

}  // namespace

void draw_burst(Game& game, double x, double y, int rings, int spacing, int color) {
    if (!game.draws()) return;
    set_draw_color(game, color);
    const ScreenPoint centre = to_screen(game, x, y);
    draw_rings(game, centre, rings, spacing);
    tone(game, click_hertz);
    hold_briefly(game, click_ms);
    set_draw_color(game, 0);
    silence(game);
    draw_rings(game, centre, rings, spacing);
}

void show_laser_beam(Game& game, double x1, double y1, double x2, double y2) {
    if (!game.draws()) return;
    set_draw_color(game, beam_color);
    beam_line(game, x1, y1, x2, y2);
    tone(game, beam_hertz);
}

void clear_laser_beam(Game& game, double x1, double y1, double x2, double y2) {
    if (!game.draws()) return;
    tone(game, beam_hertz);
    hold_briefly(game, beam_ms);
    silence(game);
    game.graphics.setcolor(0);
    beam_line(game, x1, y1, x2, y2);
}

void draw_missile(Game& game, double x, double y) {
    if (game.draws()) plot_missile(game, x, y, game.max_color);
}

void erase_missile(Game& game, double x, double y) {
    if (game.draws()) plot_missile(game, x, y, 0);
}

void erase_bar_columns(Game& game, int r) {
    if (!game.draws()) return;
    const int column = armor_bar_column(game, r);
    set_full_viewport(game);
    game.graphics.setcolor(0);
    game.graphics.line(column, 0, column, bar_foot);
    game.graphics.line(column + heat_bar_offset, 0, column + heat_bar_offset, bar_foot);
    set_arena_viewport(game);
}

}  // namespace vx
