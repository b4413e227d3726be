// A tournament of the six sample robots on one thread with none, one or all six robots traced
// into /dev/null, as `--trace R --trace-file /dev/null` traces them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>

#include "exec/trace.h"
#include "series/roster.h"
#include "series/runner.h"
#include "series/silent.h"

namespace vx {
namespace {

constexpr std::uint64_t seed = 20240601;
constexpr std::uint64_t matches = 100;

void traced_tournament(benchmark::State& state) {
    if (chdir(VARKONIX_EXAMPLES) != 0) {
        state.SkipWithError("cannot enter the examples");
        return;
    }
    SilentServices services(seed);
    Game battle(services.services());
    load_batch_battle(battle, "tournament.cfg");
    battle.max_ticks = 100000;
    std::ofstream null_file("/dev/null");
    StatementTrace trace(null_file);
    trace.write_in_blocks();  // as a batch traces
    const auto followed = static_cast<int>(state.range(0));
    for (int r = 1; r <= followed; ++r)
        trace.follow(r);
    RunPlan plan;
    plan.matches = matches;
    plan.observer = &trace;
    std::uint64_t played = 0;
    for (auto _ : state) {
        play_in_parallel(battle, seed, plan, [&](const MatchRecord&) { ++played; });
    }
    state.counters["matches/s"] =
        benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
}

BENCHMARK(traced_tournament)
    ->ArgName("traced")
    ->Arg(0)
    ->Arg(1)
    ->Arg(6)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
