#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tournament/match_record.h"
#include "tournament/statistics.h"

namespace vx {

// A results file to merge, by the name it is reported under.
struct ResultsSource {
    std::string name;
    std::istream& in;
};

// The whole run that the shards make up.
struct MergedRun {
    RunHeader header;  // as shard 1 of 1
    Tally tally;
};

// Reads the results of every shard of one run, each exactly once. Throws ResultsError naming
// the file and line for a broken or cut-short file and for a shard of another run, and for a
// shard that is missing.
MergedRun merge_results(const std::vector<ResultsSource>& sources);

// `varkonix --merge FILE...`: the report of the whole run, byte for byte as the run gave it,
// on `console`; the file "-" is `standard_input`. Returns the exit status: 0, or 1 after
// reporting why on `errors` (a directory or a device is refused as the configuration is).
int run_merge(const std::vector<std::string>& files, std::istream& standard_input, Console& console,
              std::ostream& errors);

}  // namespace vx
