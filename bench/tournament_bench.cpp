// Matches per second of tournaments on 1, 2, 4, ... threads and on all cores, with the
// statistics counted as a batch counts them: the six sample robots (matches of about 1,550
// ticks), duels of two of them (about 0.1 ms each), and six robots cut off after 10 ticks with
// their results lines made as `--results` makes them, where the hand-over between threads costs
// the most.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <iostream>
#include <thread>

#include "tournament/results_file.h"
#include "tournament/roster.h"
#include "tournament/runner.h"
#include "tournament/silent.h"
#include "tournament/statistics.h"

namespace vx {
namespace {

constexpr std::uint64_t seed = 20240601;

struct Case {
    const char* config;
    std::uint32_t max_ticks;
    std::uint64_t matches;
    bool results_lines;
};

constexpr Case sample_robots{"tournament.cfg", 100000, 2000, false};
constexpr Case duels{"duel.cfg", 100000, 20000, false};
constexpr Case ten_ticks{"tournament.cfg", 10, 50000, true};

void tournament(benchmark::State& state, const Case& c) {
    if (chdir(VARKONIX_EXAMPLES) != 0) {
        state.SkipWithError("cannot enter the examples");
        return;
    }
    SilentServices services(seed);
    Game battle(services.services());
    load_batch_battle(battle, c.config);
    battle.max_ticks = c.max_ticks;
    RunPlan plan;
    plan.matches = c.matches;
    plan.jobs = static_cast<unsigned>(state.range(0));
    const PrepareRecord prepare =
        c.results_lines ? PrepareRecord([](const MatchRecord& r) { return match_line(r); })
                        : nullptr;
    std::uint64_t played = 0;
    for (auto _ : state) {
        Tally tally;
        std::size_t bytes = 0;
        play_in_parallel(battle, seed, plan, prepare,
                         [&](const MatchRecord& r, const std::string& line) {
                             tally.add(r);
                             bytes += line.size();
                         });
        played += tally.matches;
        benchmark::DoNotOptimize(tally);
        benchmark::DoNotOptimize(bytes);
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

BENCHMARK_CAPTURE(tournament, sample_robots, sample_robots)
    ->ArgName("jobs")
    ->Apply(thread_counts)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tournament, duels, duels)
    ->ArgName("jobs")
    ->Apply(thread_counts)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tournament, ten_ticks_with_results, ten_ticks)
    ->ArgName("jobs")
    ->Apply(thread_counts)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
