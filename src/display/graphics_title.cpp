#include "display/graphics_title.h"

#include <cmath>

#include "display/screen.h"
#include "game/game.h"

namespace vx {

namespace {

constexpr const char* title_text = "VARKONIX";
constexpr int dot_count = 300;
constexpr int dot_colors[] = {8, 7, 15};  // dark grey, light grey, white
constexpr int title_size = 7;             // wanted; smaller where the screen is too narrow for it
constexpr int margin_parts = 16;          // a sixteenth of the width stays clear on either side
constexpr int shadow_offset = 4;
constexpr int title_pause_ms = 7000;

int rounded(double v) {
    return static_cast<int>(std::round(v));
}

void scatter_dots(Game& game) {
    for (int i = 0; i < dot_count; ++i) {
        // Drawn in this order: colour, x, y; never on the last column or row.
        const int color = dot_colors[game.random_below(3)];
        const int x = game.random_below(game.max_x);
        const int y = game.random_below(game.max_y);
        game.graphics.putpixel(x, y, color);
    }
}

// Sets the largest character size up to the wanted one at which both copies of the title fit
// between the margins (size 7 is wider than a 320-pixel screen).
void choose_title_size(Game& game, int shadow) {
    const int screen_width = game.max_x + 1;
    const int room = screen_width - 2 * (screen_width / margin_parts) - 2 * shadow;
    int size = title_size;
    game.graphics.settextstyle(GraphicsFont::triplex, size);
    while (size > 1 && game.graphics.textwidth(title_text) > room) {
        game.graphics.settextstyle(GraphicsFont::triplex, --size);
    }
}

void write_title(Game& game) {
    const int shadow = game.max_color > 3 ? shadow_offset : 0;
    choose_title_size(game, shadow);
    const int width = game.graphics.textwidth(title_text);
    const int left = rounded((game.max_x + 1) / 2.0) - rounded(width / 2.0);
    const double top = 0.2 * (game.max_y + 1);
    set_draw_color(game, shadow > 0 ? 1 : game.max_color);
    game.graphics.outtextxy(left - shadow, rounded(top), title_text);
    if (shadow > 0) {
        set_draw_color(game, game.max_color);
        game.graphics.outtextxy(left + shadow, rounded(top + shadow), title_text);
    }
}

}  // namespace

void show_graphics_title(Game& game) {
    scatter_dots(game);
    write_title(game);
    game.wait(title_pause_ms);
}

}  // namespace vx
