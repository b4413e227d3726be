#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tournament/batch.h"

namespace vx {

// What a comparison of two versions of a robot is asked to play.
struct CompareOptions {
    std::string config_file;
    std::string old_file;
    std::string new_file;
    std::uint64_t seed = 0;
    std::vector<std::string> pool;  // opponents besides the configuration's robots
    std::optional<int> field;
    // Whether each format is played: a format given 0 rounds is left out.
    bool melees = true;
    bool duels = true;
    double margin = 0.01;  // a difference this small counts as none
    std::uint64_t max_matches = 100000;
    unsigned jobs = 1;
    std::uint32_t max_ticks = batch_max_ticks;
};

// `varkonix --compare OLD NEW`: plays round after round of paired matches, OLD and NEW in
// the same seat against the same opponents on the same random stream, until the confidence
// sequences of the differences decide or max_matches are played; then writes the verdict.
// Returns the exit status.
int run_compare(const CompareOptions& options, const BatchOutput& output);

}  // namespace vx
