// Stepping back one tick in a watched match a million ticks long, at the worst place: just
// before a kept moment, so that the whole spacing between two moments is replayed. With the
// text rows (which the replay never formats) and with graphics drawn in memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "display/arena.h"
#include "display/graphics_start.h"
#include "driver/keyframes.h"
#include "driver/match_loop.h"
#include "exec/turns.h"
#include "fakes/fakes.h"
#include "lang/loader.h"

namespace vx {
namespace {

struct LongMatch {
    SilentConsole console;
    KeyQueue keys;
    fake::FakeClock clock;
    SeededRandom random{20240601};
    fake::FakeSpeaker speaker;
    HeadlessDisplay display;
    SoftwareGraphics graphics{display};
    Game game{Services{console, keys, clock, random, speaker, graphics}};
    KeyFrames frames;

    LongMatch(bool graphics_on, std::uint32_t ticks) {
        if (chdir(VARKONIX_BENCH_ROBOTS) != 0) {
            std::cerr << "cannot enter " << VARKONIX_BENCH_ROBOTS << "\n";
            std::exit(1);
        }
        game.settings.graphics_on = graphics_on;
        game.settings.bars_on = graphics_on;
        game.settings.sound_on = false;
        for (int r = 1; r <= 6; ++r) {
            game.robot(++game.robot_count).name = "Turner";
            load_robot(game, game.robot_count);
        }
        if (graphics_on) start_graphics(game);
        draw_arena_frame(game);
        begin_match(game, 1);
        frames.match_started(game);
        while (game.tick < ticks) {
            play_step(game);
            frames.tick_played(game);
        }
    }
};

void step_back_far(benchmark::State& state) {
    // 490 moments 2048 ticks apart after the thinning; the last is at 1,001,472.
    constexpr std::uint32_t last_moment = 1'001'472;
    constexpr std::uint32_t far = last_moment + 2047;
    LongMatch match(state.range(0) != 0, far);
    for (auto _ : state)
        match.frames.go_back_to(match.game, far - 1);
    state.counters["replayed ticks"] = static_cast<double>(far - 1 - last_moment);
    state.counters["spacing"] = match.frames.spacing();
    state.counters["moments"] = static_cast<double>(match.frames.kept());
}

BENCHMARK(step_back_far)->ArgNames({"graphics"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
