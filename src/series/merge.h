#pragma once

#include <fstream>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "series/match_record.h"

namespace vx {

// A results file to merge, by the name it is reported under.
struct ResultsSource {
    std::string name;
    std::istream& in;
};

// The header of the first shard read, with its file; it may refuse the merge by throwing.
using FirstHeader = std::function<void(const RunHeader& header, const std::string& file)>;
// A match of a shard, with the file that holds it.
using ShardMatch = std::function<void(const MatchRecord& record, const std::string& file)>;

// Reads the results of every shard of one run, each exactly once, plain or gzip-compressed,
// handing the first header to `on_first` and every match to `on_match` in the order of the
// files. Throws ResultsError naming the file and line for a broken or cut-short file and for a
// shard of another run (before its matches are read), and for a shard that is missing. Returns
// the header of the whole run (as shard 1 of 1).
RunHeader merge_shards(const std::vector<ResultsSource>& sources, const FirstHeader& on_first,
                       const ShardMatch& on_match);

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

}  // namespace vx
