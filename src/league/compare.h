#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "league/comparison.h"
#include "batch/batch.h"
#include "series/match_record.h"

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
    Shard shard;
    std::optional<std::string> results;
    // Go on with the interrupted comparison whose first matches the results file holds.
    bool resume = false;
    // The command line's arguments, for the command that goes on after an interruption.
    std::vector<std::string> arguments;
};

// `varkonix --compare OLD NEW`: plays round after round of paired matches, OLD and NEW in
// the same seat against the same opponents on the same random stream, until the confidence
// sequences of the differences decide or the whole rounds that max_matches allows are played;
// then writes the verdict. A shard plays every round of its share up to max_matches (it cannot
// know what the others saw) and leaves the verdict to the merge. With --results FILE the header
// names OLD, NEW and the opponents with their programs' hashes, and each match line its field.
// Signals stop it and --resume goes on with FILE as in a batch. Returns the exit status.
int run_compare(const CompareOptions& options, const BatchOutput& output);

// The comparison that the merged results of its shards make, `records` in any order: read in
// match order up to the verdict, as one run reads them, so that it stops where that run stops.
// Throws ResultsError (naming `file`) for a match whose field the design does not give and for
// a match missing before the verdict.
Comparison merged_comparison(const RunHeader& header, std::vector<MatchRecord> records,
                             const std::string& file);

}  // namespace vx
