#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vx {

// A run that a signal stopped, as it tells how to go on with it.
struct StoppedRun {
    std::uint64_t seed = 0;  // the seed it was played with, also one taken from the clock
    const std::optional<std::string>& results;  // where it kept its matches, if anywhere
    const std::vector<std::string>& arguments;  // the command line as given
    const std::string& program;                 // the program as it was started
    // Where the series itself keeps every match played (the hill), if anywhere.
    std::string kept_in = "";
};

// Says on `errors` which signal stopped the run after `played` of `total` matches, where they
// were kept, and the command that goes on: the one given, with the seed and --resume.
void report_stop(std::ostream& errors, const StoppedRun& run, int signal, std::uint64_t played,
                 std::uint64_t total);

// Says on `errors` how a resumed run went on: `kept` matches found in `results`, played on to
// `done`.
void report_resumed(std::ostream& errors, const std::string& results, std::uint64_t kept,
                    std::uint64_t done);

}  // namespace vx
