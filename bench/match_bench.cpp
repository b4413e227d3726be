// Ticks of a six-robot battle of the sample robots, with the text display off and on.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <iostream>

#include "driver/match_loop.h"
#include "fakes/fakes.h"
#include "lang/loader.h"
#include "lang/reset.h"

namespace vx {
namespace {

constexpr std::array<const char*, 6> sample_robots = {"Sniper",  "Rammer", "Duellist",
                                                      "Crawler", "Dodger", "Hunter"};
constexpr std::uint64_t seed = 20240601;
constexpr int ticks = 200'000;

// Takes the text a run writes and throws it away, counting its bytes.
class DiscardingConsole : public Console {
  public:
    void write(std::string_view text) override { bytes += text.size(); }
    void line_end() override { ++bytes; }
    void text_color(int) override {}
    void clear_screen() override {}
    int text_mode() const override { return 3; }
    void set_text_mode(int) override {}
    void cursor_to_column_one(int) override {}
    void flush() override {}
    std::size_t bytes = 0;
};

struct Battle {
    DiscardingConsole console;
    fake::FakeKeyboard keyboard;
    fake::FakeClock clock;
    fake::ScriptedRandom random{seed};
    fake::FakeSpeaker speaker;
    UnavailableGraphics graphics;
    Game game{Services{console, keyboard, clock, random, speaker, graphics}};

    explicit Battle(bool status_rows) {
        MatchSettings& s = game.settings;
        s.graphics_on = false;
        s.title_on = false;
        s.sound_on = false;
        s.status_interval = status_rows ? 10 : 65535;
        game.status_counter = status_rows ? 9 : 0;
        if (chdir(VARKONIX_EXAMPLES) != 0) {
            std::cerr << "cannot enter " << VARKONIX_EXAMPLES << "\n";
            std::exit(1);
        }
        for (const char* name : sample_robots) {
            game.robot(++game.robot_count).name = name;
            load_robot(game, game.robot_count);
        }
        console.bytes = 0;  // count the battle's text, not the listings
        new_match();
    }

    void new_match() {
        for (int r = 1; r <= game.robot_count; ++r)
            reset_robot(game, r);
    }

    int live_robots() const {
        int n = 0;
        for (int r = 1; r <= game.robot_count; ++r)
            n += game.robot(r).alive() ? 1 : 0;
        return n;
    }
};

void run_ticks(benchmark::State& state) {
    const bool status_rows = state.range(0) != 0;
    Battle battle(status_rows);
    long long turns = 0;
    int matches = 1;
    for (auto _ : state) {
        turns += battle.live_robots();
        // Without the rows, they never fall due.
        if (!status_rows) battle.game.status_counter = 0;
        play_tick(battle.game);
        if (battle.game.alive_count <= 1) {
            battle.new_match();
            ++matches;
        }
    }
    state.counters["ticks/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["s/turn"] = benchmark::Counter(
        static_cast<double>(turns), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["matches"] = matches;
    state.counters["text_bytes"] = static_cast<double>(battle.console.bytes);
}

BENCHMARK(run_ticks)
    ->ArgName("status_rows")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(ticks)
    ->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
