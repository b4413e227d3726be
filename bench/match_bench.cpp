// Ticks of six-robot battles: the sample robots, and a busy battle of robots that fire and scan at
// every chance; each with no display, with the text rows (into /dev/null), and with graphics in a
// window of SDL's offscreen video driver.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "display/arena.h"
#include "display/graphics_start.h"
#include "driver/match_loop.h"
#include "fakes/fakes.h"
#include "graphics/software_graphics.h"
#include "lang/loader.h"
#include "lang/reset.h"
#include "window/sdl_presenter.h"

namespace vx {
namespace {

constexpr std::uint64_t seed = 20240601;
constexpr int ticks = 200'000;

enum Scenario { samples = 0, busy = 1 };
enum Screen { display_off = 0, text_rows = 1, graphics_window = 2 };

struct Roster {
    const char* directory;
    std::array<const char*, 6> robots;
};

const Roster rosters[] = {
    {VARKONIX_EXAMPLES, {"Sniper", "Rammer", "Duellist", "Crawler", "Dodger", "Hunter"}},
    {VARKONIX_BENCH_ROBOTS, {"Gunner", "Lancer", "Gunner", "Lancer", "Gunner", "Lancer"}},
};

// The real console, writing into /dev/null as a log would be written.
struct NullOutput {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file{std::fopen("/dev/null", "w"),
                                                         &std::fclose};
    StreamConsole console{file.get(), false};
};

struct Battle {
    NullOutput output;
    fake::FakeKeyboard keyboard;
    fake::FakeClock clock;
    fake::ScriptedRandom random{seed};
    fake::FakeSpeaker speaker;
    KeyQueue window_keys;
    SdlPresenter window{window_keys, "Varkonix benchmark"};
    SoftwareGraphics graphics{window};
    Game game{Services{output.console, keyboard, clock, random, speaker, graphics}};

    Battle(Scenario scenario, Screen display) {
        MatchSettings& s = game.settings;
        s.graphics_on = display == graphics_window;
        s.bars_on = s.graphics_on;
        s.title_on = false;
        s.sound_on = false;
        // Without the rows, they never fall due.
        s.status_interval = display == text_rows ? 10 : 65535;
        const Roster& roster = rosters[scenario];
        if (chdir(roster.directory) != 0) {
            std::cerr << "cannot enter " << roster.directory << "\n";
            std::exit(1);
        }
        for (const char* name : roster.robots) {
            game.robot(++game.robot_count).name = name;
            load_robot(game, game.robot_count);
        }
        game.status_counter = static_cast<std::uint16_t>(s.status_interval - 1);
        if (s.graphics_on) start_graphics(game);
        new_match();
    }

    void new_match() {
        draw_arena_frame(game);
        for (int r = 1; r <= game.robot_count; ++r)
            reset_robot(game, r);
    }

    int missiles_in_flight() const {
        int n = 0;
        for (int r = 1; r <= game.robot_count; ++r) {
            for (int m = 1; m <= game.settings.max_missiles; ++m)
                n += game.robot(r).missiles[static_cast<std::size_t>(m)].active > 0.0 ? 1 : 0;
        }
        return n;
    }
};

void run_ticks(benchmark::State& state) {
    Battle battle(static_cast<Scenario>(state.range(0)), static_cast<Screen>(state.range(1)));
    long long turns = 0;
    long long missiles = 0;
    int matches = 1;
    for (auto _ : state) {
        turns += battle.game.live_robots();
        missiles += battle.missiles_in_flight();
        if (state.range(1) != text_rows) battle.game.status_counter = 0;
        play_tick(battle.game);
        // The busy battle measures six robots at work: a new match starts at the first wreck.
        const int enough = state.range(0) == busy ? battle.game.robot_count : 2;
        if (battle.game.alive_count < enough) {
            battle.new_match();
            ++matches;
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["ticks/s"] = benchmark::Counter(iterations, benchmark::Counter::kIsRate);
    state.counters["s/turn"] = benchmark::Counter(
        static_cast<double>(turns), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["missiles/tick"] = static_cast<double>(missiles) / iterations;
    state.counters["matches"] = matches;
}

BENCHMARK(run_ticks)
    ->ArgNames({"busy", "display"})
    ->ArgsProduct({{samples, busy}, {display_off, text_rows, graphics_window}})
    ->Iterations(ticks)
    ->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace vx

int main(int argc, char** argv) {
    // The graphics runs draw into an invisible window: no display is needed.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
