// A tournament of the six sample robots on one thread with none, one or all six robots traced
// as `--batch --trace R --trace-file FILE` traces them: into /dev/null, or into a new file of
// the temporary directory (removed after each run), which also costs the kernel's page cache.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "exec/trace.h"
#include "platform/line_file.h"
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
    const auto followed = static_cast<int>(state.range(0));
    const bool into_file = state.range(1) != 0;
    const char* temporary = std::getenv("TMPDIR");
    const std::string path = into_file ? std::string(temporary ? temporary : "/tmp") +
                                             "/varkonix-trace-bench-" + std::to_string(getpid())
                                       : "/dev/null";
    std::uint64_t played = 0;
    for (auto _ : state) {
        LineFile file(path);
        StatementTrace trace(file.stream());
        trace.write_in_blocks();  // as a batch traces
        for (int r = 1; r <= followed; ++r)
            trace.follow(r);
        RunPlan plan;
        plan.matches = matches;
        plan.observer = &trace;
        play_in_parallel(battle, seed, plan, [&](const MatchRecord&) { ++played; });
        trace.finish();
        if (file.close() != 0) state.SkipWithError("cannot write the trace");
        state.PauseTiming();
        if (into_file) std::remove(path.c_str());
        state.ResumeTiming();
    }
    state.counters["matches/s"] =
        benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
}

BENCHMARK(traced_tournament)
    ->ArgNames({"traced", "file"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({6, 0})
    ->Args({1, 1})
    ->Args({6, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
