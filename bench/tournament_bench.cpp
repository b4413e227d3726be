// Matches per second of tournaments on 1, 2, 4, ... threads and on all cores, with the
// statistics counted as a batch counts them: the six sample robots (matches of about 1,550
// ticks), the same with their results lines made and written into /dev/null as `--results`
// writes them (on one thread and on all cores), duels of two of them (about 0.1 ms each), and
// six robots cut off after 10 ticks with their results lines, where the hand-over between
// threads costs the most; and the engine fingerprint that each of them computes first.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <iostream>
#include <optional>
#include <thread>

#include "batch/statistics.h"
#include "platform/line_file.h"
#include "series/fingerprint.h"
#include "series/progress.h"
#include "series/results_file.h"
#include "series/roster.h"
#include "series/runner.h"
#include "series/silent.h"

namespace vx {
namespace {

constexpr std::uint64_t seed = 20240601;

struct Case {
    const char* config;
    std::uint32_t max_ticks;
    std::uint64_t matches;
    bool results;  // lines made by the workers and written as --results writes them
};

constexpr Case sample_robots{"tournament.cfg", 100000, 2000, false};
constexpr Case sample_robots_with_results{"tournament.cfg", 100000, 2000, true};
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
        c.results ? PrepareRecord([](const MatchRecord& r) { return match_line(r); }) : nullptr;
    const RunHeader header = run_header(battle, seed, c.matches, plan.shard);
    std::uint64_t played = 0;
    for (auto _ : state) {
        LineFile file("/dev/null");
        std::optional<ResultsWriter> writer;
        if (c.results) {
            writer.emplace(file.stream(), "/dev/null", ProgressLine::steady_clock());
            writer->header(header);
        }
        Tally tally;
        play_in_parallel(battle, seed, plan, prepare,
                         [&](const MatchRecord& r, const std::string& line) {
                             tally.add(r);
                             if (writer) writer->match(line);
                         });
        if (writer) writer->end(tally.matches);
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

BENCHMARK_CAPTURE(tournament, sample_robots, sample_robots)
    ->ArgName("jobs")
    ->Apply(thread_counts)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tournament, sample_robots_with_results, sample_robots_with_results)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tournament, duels, duels)
    ->ArgName("jobs")
    ->Apply(thread_counts)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// The CPU column is the processor time of every thread: what a thread count costs beyond one.
BENCHMARK_CAPTURE(tournament, ten_ticks_with_results, ten_ticks)
    ->ArgName("jobs")
    ->Apply(thread_counts)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The engine's fingerprint, which every batch, league and comparison computes at its start.
void fingerprint(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(engine_identity());
}
BENCHMARK(fingerprint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
