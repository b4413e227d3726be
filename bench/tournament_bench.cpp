// Matches per second of a tournament of the six sample robots on 1, 2, 4, ... threads and on all
// cores, with the statistics counted as a batch counts them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <iostream>
#include <thread>

#include "tournament/roster.h"
#include "tournament/runner.h"
#include "tournament/silent.h"
#include "tournament/statistics.h"

namespace vx {
namespace {

constexpr std::uint64_t seed = 20240601;
constexpr std::uint64_t matches = 2000;

void tournament(benchmark::State& state) {
    if (chdir(VARKONIX_EXAMPLES) != 0) {
        state.SkipWithError("cannot enter the examples");
        return;
    }
    SilentServices services(seed);
    Game battle(services.services());
    load_batch_battle(battle, "tournament.cfg");
    battle.max_ticks = 100000;
    const auto jobs = static_cast<unsigned>(state.range(0));
    std::uint64_t played = 0;
    for (auto _ : state) {
        Tally tally;
        play_in_parallel(battle, seed, {matches, {}, jobs, nullptr, {}},
                         [&](const MatchRecord& r) { tally.add(r); });
        played += tally.matches;
        benchmark::DoNotOptimize(tally);
    }
    state.counters["matches/s"] =
        benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
}

void thread_counts(benchmark::internal::Benchmark* b) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned jobs = 1; jobs < cores; jobs *= 2)
        b->Arg(jobs);
    b->Arg(cores);
}

BENCHMARK(tournament)
    ->ArgName("jobs")
    ->Apply(thread_counts)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
