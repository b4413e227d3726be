#pragma once

#include <fstream>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/text_file.h"
#include "series/match_record.h"
#include "batch/statistics.h"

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

// Reads the results of every shard of one run, each exactly once, plain or gzip-compressed. Throws
// ResultsError naming the file and line for a broken or cut-short file and for a shard of another
// run, and for a shard that is missing.
MergedRun merge_results(const std::vector<ResultsSource>& sources);

// The same checks, every match handed to `on_match` in the order of the files; returns the
// header of the whole run (as shard 1 of 1).
RunHeader merge_shards(const std::vector<ResultsSource>& sources,
                       const std::function<void(const MatchRecord&)>& on_match);

// The type its first line gives the results file `file`: "run", "league" or "compare"; empty
// for a file that cannot be read, whose fault the merge reports, and for anything but a regular
// file (a pipe cannot be read twice).
std::string results_type(const std::string& file);

// Each of `files` opened in `streams` to be read as results, "-" being `standard_input`: its
// sources in order, or the first that cannot be read to its end (a directory or a device that
// never ends is refused as the configuration is; a regular file and a pipe can be read).
std::optional<FileError> open_results(const std::vector<std::string>& files,
                                      std::istream& standard_input,
                                      std::vector<std::ifstream>& streams,
                                      std::vector<ResultsSource>& sources);

// The usage error of a --report-html page that would overwrite one of the results `files`.
std::optional<std::string> merge_output_clash(const std::vector<std::string>& files,
                                              const std::optional<std::string>& report_html);

// `varkonix --merge FILE...`: the report of the whole run, byte for byte as the run gave it,
// on `console`; the file "-" is `standard_input`. Returns the exit status: 0, or 1 after
// reporting why on `errors` (a directory or a device is refused as the configuration is).
// With `report_html`, the report is also written as that page.
int run_merge(const std::vector<std::string>& files, std::istream& standard_input, Console& console,
              std::ostream& errors, const std::optional<std::string>& report_html = std::nullopt);

}  // namespace vx
