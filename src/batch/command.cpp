#include "batch/command.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "platform/line_file.h"
#include "support/io_failure.h"
#include "batch/batch.h"
#include "series/merge.h"
#include "series/runner.h"

namespace vx {

namespace {

BatchOptions batch_options(const RunOptions& o) {
    BatchOptions b;
    b.config_file = o.config_file.value_or("");
    b.seed = o.seed.value_or(0);
    b.matches = o.matches;
    b.jobs = o.jobs.value_or(default_jobs());
    b.max_ticks = o.max_ticks.value_or(batch_max_ticks);
    if (o.shard_index && o.shard_count) b.shard = {*o.shard_index, *o.shard_count};
    b.results = o.results;
    b.report_html = o.report_html;
    b.resume = o.resume;
    b.arguments = o.arguments;
    b.trace = o.trace;
    b.trace_file = o.trace_file;
    if (o.trace_first) {
        b.trace_first = *o.trace_first;
        b.trace_last = *o.trace_last;
    }
    return b;
}

// The report on standard output, or on standard error when the results take standard output.
int run_on_standard_streams(const RunOptions& options) {
    if (!options.merge_files.empty()) {
        StreamConsole console(stdout, isatty(STDOUT_FILENO) == 1);
        return run_merge(options.merge_files, std::cin, console, std::cerr, options.report_html);
    }
    // With the results on standard output, the report goes to standard error.
    const bool results_on_stdout = options.results && *options.results == "-";
    std::FILE* report = results_on_stdout ? stderr : stdout;
    StreamConsole console(report, isatty(fileno(report)) == 1);
    const bool progress = isatty(STDERR_FILENO) == 1;
    // Whole lines in each write, as in a results file.
    LineFile standard_output(STDOUT_FILENO);
    return run_batch(batch_options(options), {console, standard_output.stream(),
                                              progress ? &std::cerr : nullptr, std::cerr});
}

}  // namespace

bool wants_tournament(const RunOptions& options) {
    return options.batch || !options.merge_files.empty();
}

int run_tournament_command(const RunOptions& options) {
    try {
        return run_on_standard_streams(options);
    } catch (const OutputError& failure) {
        return report_unwritable_output(std::cerr, failure);
    }
}

}  // namespace vx
