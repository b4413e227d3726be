#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "series/match_record.h"

namespace vx {

// A tick limit for batch runs that do not set one: an unattended run must end.
constexpr std::uint32_t batch_max_ticks = 100000;

struct BatchOptions {
    std::string config_file;
    std::uint64_t seed = 0;
    std::optional<std::uint64_t> matches;  // the configuration's -R when not given
    unsigned jobs = 1;
    std::uint32_t max_ticks = batch_max_ticks;
    Shard shard;
    std::optional<std::string> results;      // a file, or "-" for `results_out`
    std::optional<std::string> report_html;  // the report as a page too
    // Go on with the interrupted run whose first matches the results file holds.
    bool resume = false;
    // Robots whose statements are traced (--trace), and the trace's file (standard error
    // without one).
    std::vector<std::string> trace;
    std::optional<std::string> trace_file;
    // Only ticks trace_first..trace_last of each match are traced (--trace-ticks).
    std::uint32_t trace_first = 0;
    std::uint32_t trace_last = std::numeric_limits<std::uint32_t>::max();
    // The command line's arguments, for the command that goes on after an interruption.
    std::vector<std::string> arguments;
};

// Where a batch run writes.
struct BatchOutput {
    Console& console;           // the banner, an input error, the report
    std::ostream& results_out;  // the results for "-"
    std::ostream* progress;     // the progress line; none when not on a terminal
    std::ostream& errors;       // files that cannot be read or written
};

// `varkonix --batch`: plays the matches of the run on options.jobs threads as fast as they go,
// with nothing shown while they play, writes the results as they finish and the report at the
// end. SIGINT, SIGTERM and SIGHUP stop it cleanly: every line of the results whole, and on
// `errors` how many matches were kept and how to go on. Returns the exit status (128 + the
// signal's number after one).
int run_batch(const BatchOptions& options, const BatchOutput& output);

}  // namespace vx
