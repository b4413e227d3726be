#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/statistics.h"
#include "series/series.h"

namespace vx {

struct ResultsSource;

// What a batch is asked besides what every series is.
struct BatchOptions {
    SeriesOptions series;
    std::optional<std::uint64_t> matches;  // the configuration's -R when not given
    // Robots whose statements are traced (--trace), and the trace's file (standard error
    // without one).
    std::vector<std::string> trace;
    std::optional<std::string> trace_file;
    // Only ticks trace_first..trace_last of each match are traced (--trace-ticks).
    std::uint32_t trace_first = 0;
    std::uint32_t trace_last = std::numeric_limits<std::uint32_t>::max();
};

// `varkonix --batch`: plays the matches of the run on every job's thread as fast as they go,
// with nothing shown while they play, writes the results as they finish and the report at the
// end. SIGINT, SIGTERM and SIGHUP stop it cleanly: every line of the results whole, and on
// `errors` how many matches were kept and how to go on. Returns the exit status.
int run_batch(const BatchOptions& options, const SeriesOutput& output);

// The batch whose results start with `header`, for a merge of its shards.
std::unique_ptr<SeriesKind> merged_batch(const RunHeader& header);

// The whole run that the shards of a batch make up.
struct MergedRun {
    RunHeader header;  // as shard 1 of 1
    Tally tally;
};

// The shards of a batch read as a merge reads them (see merge_shards); throws MergeFailed with
// the first fault.
MergedRun merge_results(const std::vector<ResultsSource>& sources);

}  // namespace vx
