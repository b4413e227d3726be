#include "league/command.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <thread>

#include "league/league.h"
#include "support/io_failure.h"

namespace vx {

namespace {

unsigned default_jobs() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

LeagueOptions league_options(const RunOptions& o) {
    LeagueOptions l;
    l.config_file = o.config_file.value_or("");
    l.seed = o.seed.value_or(0);
    l.pool = o.pool;
    l.field = o.field;
    l.rounds = o.rounds;
    l.melee_rounds = o.melee_rounds;
    l.duel_rounds = o.duel_rounds;
    l.jobs = o.jobs.value_or(default_jobs());
    l.max_ticks = o.max_ticks.value_or(batch_max_ticks);
    if (o.shard_index && o.shard_count) l.shard = {*o.shard_index, *o.shard_count};
    l.results = o.results;
    return l;
}

int run_on_standard_streams(const RunOptions& options) {
    const bool results_on_stdout = options.results && *options.results == "-";
    std::FILE* report = results_on_stdout ? stderr : stdout;
    StreamConsole console(report, isatty(fileno(report)) == 1);
    const bool progress = isatty(STDERR_FILENO) == 1;
    const BatchOutput output{console, std::cout, progress ? &std::cerr : nullptr, std::cerr};
    return run_league(league_options(options), output);
}

}  // namespace

bool wants_league(const RunOptions& options) {
    return options.league || !options.compare_files.empty();
}

int run_league_command(const RunOptions& options) {
    try {
        return run_on_standard_streams(options);
    } catch (const OutputError& failure) {
        return report_unwritable_output(std::cerr, failure);
    }
}

}  // namespace vx
