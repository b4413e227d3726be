#include "driver/unseen_game.h"

namespace vx {

namespace {

Graphics& drawn_on(std::optional<SoftwareGraphics>& screen, HeadlessDisplay& display,
                   const Game& seen, bool drawing) {
    if (!drawing || !seen.settings.graphics_on) return seen.graphics;
    screen.emplace(display);
    for (GraphicsDriverFile file :
         {GraphicsDriverFile::cga, GraphicsDriverFile::ega_vga, GraphicsDriverFile::hercules,
          GraphicsDriverFile::att, GraphicsDriverFile::pc3270})
        screen->register_driver(file);
    // The driver number alone picks the seen screen's mode.
    screen->initgraph(seen.settings.graphics_driver, 0);
    return *screen;
}

}  // namespace

UnseenGame::UnseenGame(const Game& seen, bool drawing)
    : game({console, keyboard, clock, seen.random, speaker,
            drawn_on(screen, display, seen, drawing)}) {
    game.settings = seen.settings;
    game.settings.graphics_on = drawing && seen.settings.graphics_on;
    game.settings.sound_on = false;
    game.settings.pace_delay = 0;
    game.robot_count = seen.robot_count;
    game.max_ticks = seen.max_ticks;
    game.seed = seen.seed;
    game.match_number = seen.match_number;
    game.max_x = seen.max_x;
    game.max_y = seen.max_y;
    game.max_color = seen.max_color;
}

}  // namespace vx
