// A 3,000-tick match of the six sample robots recorded as a GIF on the VGA screen with the
// bars, drawn in memory only, against the same match drawn without recording.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "display/arena.h"
#include "display/graphics_start.h"
#include "driver/match_loop.h"
#include "exec/turns.h"
#include "fakes/fakes.h"
#include "graphics/software_graphics.h"
#include "image/gif_recorder.h"
#include "lang/loader.h"

namespace vx {
namespace {

constexpr int match_ticks = 3000;

void record_match(benchmark::State& state) {
    const bool record = state.range(0) != 0;
    if (chdir(VARKONIX_EXAMPLES) != 0) {
        std::cerr << "cannot enter " VARKONIX_EXAMPLES "\n";
        std::exit(1);
    }
    const std::string path = "/tmp/varkonix-bench-" + std::to_string(getpid()) + ".gif";
    for (auto _ : state) {
        fake::World w;
        HeadlessDisplay window;
        GifRecorder gif(window, path, 2);
        SoftwareGraphics graphics(gif);
        Game game(Services{w.console, w.keyboard, w.clock, w.random, w.speaker, graphics});
        game.settings.graphics_on = true;
        game.settings.bars_on = true;
        game.settings.title_on = false;
        game.settings.sound_on = false;
        game.settings.status_interval = 65535;
        for (const char* name : {"Sniper", "Rammer", "Duellist", "Crawler", "Dodger", "Hunter"}) {
            game.robot(++game.robot_count).name = name;
            load_robot(game, game.robot_count);
        }
        if (record) {
            gif.record_only();
            if (!gif.open_file()) state.SkipWithError(gif.error().c_str());
            game.recorder = &gif;
        }
        start_graphics(game);
        draw_arena_frame(game);
        begin_match(game, 1);
        if (record) gif.begin();
        for (int tick = 0; tick < match_ticks; ++tick)
            play_tick(game);
        if (record) gif.end("Nobody wins!");
        if (record && !gif.written()) state.SkipWithError(gif.error().c_str());
    }
    std::remove(path.c_str());
}

BENCHMARK(record_match)->ArgName("gif")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
