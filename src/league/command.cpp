#include "league/command.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "league/compare.h"
#include "league/league.h"
#include "support/io_failure.h"
#include "series/merge.h"
#include "series/runner.h"

namespace vx {

namespace {

CompareOptions compare_options(const RunOptions& o) {
    CompareOptions c;
    c.config_file = o.config_file.value_or("");
    c.old_file = o.compare_files.at(0);
    c.new_file = o.compare_files.at(1);
    c.seed = o.seed.value_or(0);
    c.pool = o.pool;
    c.field = o.field;
    const std::uint64_t rounds = o.rounds.value_or(1);
    c.melees = o.melee_rounds.value_or(rounds) > 0;
    c.duels = o.duel_rounds.value_or(rounds) > 0;
    if (o.margin) c.margin = *o.margin / 100;
    if (o.max_matches) c.max_matches = *o.max_matches;
    c.jobs = o.jobs.value_or(default_jobs());
    c.max_ticks = o.max_ticks.value_or(batch_max_ticks);
    if (o.shard_index && o.shard_count) c.shard = {*o.shard_index, *o.shard_count};
    c.results = o.results;
    c.resume = o.resume;
    c.arguments = o.arguments;
    return c;
}

int run_on_standard_streams(const RunOptions& options) {
    const bool results_on_stdout = options.results && *options.results == "-";
    std::FILE* report = results_on_stdout ? stderr : stdout;
    StreamConsole console(report, isatty(fileno(report)) == 1);
    const bool progress = isatty(STDERR_FILENO) == 1;
    const BatchOutput output{console, std::cout, progress ? &std::cerr : nullptr, std::cerr};
    if (!options.compare_files.empty()) return run_compare(compare_options(options), output);
    if (!options.merge_files.empty())
        return run_league_merge(options.merge_files, std::cin, output, options.report_html);
    return run_league(league_options(options), output);
}

}  // namespace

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
    l.report_html = o.report_html;
    l.resume = o.resume;
    l.arguments = o.arguments;
    return l;
}

bool wants_league(const RunOptions& options) {
    if (options.league && !options.match) return true;
    if (!options.compare_files.empty()) return true;
    if (options.merge_files.empty()) return false;
    const std::string type = results_type(options.merge_files.front());
    return type == "league" || type == "compare";
}

int run_league_command(const RunOptions& options) {
    try {
        return run_on_standard_streams(options);
    } catch (const OutputError& failure) {
        return report_unwritable_output(std::cerr, failure);
    }
}

}  // namespace vx
