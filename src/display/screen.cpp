#include "display/screen.h"

#include "game/game.h"

namespace vx {

double arena_width(const Game& game) {
    return 0.75 * (game.max_x + 1);
}
double arena_height(const Game& game) {
    return game.max_y + 1.0;
}

ScreenPoint to_screen(const Game& game, double x, double y) {
    const double w = arena_width(game);
    const double h = arena_height(game);
    return {static_cast<std::int16_t>(0.025 * w + (x / 1000.0) * (0.95 * w)),
            static_cast<std::int16_t>(0.025 * h + (y / 1000.0) * (0.95 * h))};
}

void set_draw_color(Game& game, int color) {
    if (!game.draws()) return;
    if (color > game.max_color) color = game.max_color;
    // On 2- and 4-colour screens everything that is not black is drawn in the brightest colour.
    if (game.max_color < 7 && color != 0) color = game.max_color;
    game.graphics.setcolor(color);
}

void set_arena_viewport(Game& game) {
    game.graphics.setviewport(1, 1, static_cast<int>(arena_width(game)) - 1, game.max_y - 1, true);
}

void set_full_viewport(Game& game) {
    game.graphics.setviewport(0, 0, game.max_x, game.max_y, true);
}

}  // namespace vx

#include <cmath>

namespace vx {

int armor_bar_column(const Game& game, int r) {
    return static_cast<int>(std::round((1.0 - 0.02 * r) * (game.max_x + 1)));
}

}  // namespace vx
