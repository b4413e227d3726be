// The program's own picture of a match at given ticks, for the browser tests to hold the replay
// page's arena against: the whole arena of each moment, drawn by the game's drawing code into the
// graphics library's framebuffer and saved as PNG.
//
//   varkonix_arena_frame CONFIG SEED MATCH OUT_DIR TICK...   (writes OUT_DIR/tick-N.png)
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "display/arena.h"
#include "display/graphics_start.h"
#include "exec/turns.h"
#include "image/png_file.h"
#include "series/roster.h"
#include "series/silent.h"

int main(int argc, char** argv) {
    if (argc < 6) {
        std::cerr << "usage: varkonix_arena_frame CONFIG SEED MATCH OUT_DIR TICK...\n";
        return 64;
    }
    const std::uint64_t seed = std::stoull(argv[2]);
    vx::SilentServices services(seed);
    services.display.available = true;
    vx::Game game(services.services());
    game.seed = seed;
    vx::load_batch_battle(game, argv[1]);
    game.settings.graphics_on = true;  // drawn, with sound off and no waits
    vx::start_graphics(game);
    vx::begin_match(game, std::stoull(argv[3]));
    std::vector<unsigned long> ticks;
    for (int i = 5; i < argc; ++i)
        ticks.push_back(std::stoul(argv[i]));
    std::sort(ticks.begin(), ticks.end());
    for (const unsigned long tick : ticks) {
        while (game.tick < tick && game.live_robots() > 1)
            vx::play_turns(game);
        vx::draw_whole_arena(game);
        const std::string path = std::string(argv[4]) + "/tick-" + std::to_string(tick) + ".png";
        const std::string failure =
            vx::save_png(services.graphics.screen(), services.graphics.palette(), path);
        if (!failure.empty()) {
            std::cerr << "varkonix_arena_frame: cannot write " << path << ": " << failure << '\n';
            return 1;
        }
    }
    return 0;
}
