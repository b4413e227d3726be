#include "display/graphics_start.h"

#include <array>
#include <utility>

#include "game/game.h"
#include "platform/run_end.h"
#include "support/fatal.h"

namespace vx {

namespace {

// In the order of registration, with the names that a failure reports.
constexpr std::array<std::pair<GraphicsDriverFile, const char*>, 5> linked_drivers = {{
    {GraphicsDriverFile::cga, "CGA"},
    {GraphicsDriverFile::ega_vga, "EGA/VGA"},
    {GraphicsDriverFile::hercules, "Herc"},
    {GraphicsDriverFile::att, "AT&T"},
    {GraphicsDriverFile::pc3270, "PC 3270"},
}};

constexpr std::array<std::pair<GraphicsFont, const char*>, 4> linked_fonts = {{
    {GraphicsFont::gothic, "Gothic"},
    {GraphicsFont::sans_serif, "SansSerif"},
    {GraphicsFont::small, "Small"},
    {GraphicsFont::triplex, "Triplex"},
}};

constexpr int first_mode = 0;

void register_drivers(Game& game) {
    for (const auto& [driver, name] : linked_drivers) {
        if (game.graphics.register_driver(driver) < 0) {
            graphics_error_halt(game.console, game.graphics, name);
        }
    }
}

void register_fonts(Game& game) {
    for (const auto& [font, name] : linked_fonts) {
        if (game.graphics.register_font(font) < 0) {
            graphics_error_halt(game.console, game.graphics, name);
        }
    }
}

// Where no display can be reached, the way to play all the same.
void hint_without_display(Game& game, int result) {
    if (result != graph_error::not_detected || game.diagnostics == nullptr) return;
    game.console.flush();
#ifdef VARKONIX_NO_DISPLAY
    // This build has no window to open, hidden or not.
    *game.diagnostics << "varkonix: this program is built without a display: put -GN in the "
                         "configuration to follow the battle as text, or record it with "
                         "--gif, --replay or --html\n";
#else
    *game.diagnostics << "varkonix: no graphics display could be opened: put -GN in the "
                         "configuration to follow the battle as text, or run with "
                         "SDL_VIDEODRIVER=offscreen to play it in an invisible window\n";
#endif
}

void open_screen(Game& game) {
    game.graphics.initgraph(game.settings.graphics_driver, first_mode);
    const int result = game.graphics.graphresult();
    if (result == graph_error::ok) return;
    try {
        graphics_init_error_halt(game.console, game.graphics, result);
    } catch (const RunEnd&) {
        hint_without_display(game, result);
        throw;
    }
}

void record_screen_size(Game& game) {
    game.max_x = game.graphics.getmaxx();
    game.max_y = game.graphics.getmaxy();
    game.max_color = game.graphics.getmaxcolor();
}

}  // namespace

void start_graphics(Game& game) {
    game.saved_text_mode = game.console.text_mode();
    register_drivers(game);
    register_fonts(game);
    open_screen(game);
    record_screen_size(game);
}

}  // namespace vx
