#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "league/league.h"
#include "series/series.h"

namespace vx {

// What a comparison of two versions of a robot is asked to play.
struct CompareOptions {
    SeriesOptions series;
    std::string old_file;
    std::string new_file;
    // The opponents besides the configuration's robots, the field, and the formats: a format
    // given 0 rounds is left out (other round counts do not matter: the comparison plays until
    // it decides).
    PoolOptions pool;
    double margin = 0.02;                // a difference this small counts as none
    std::optional<double> melee_margin;  // a format's own, when given
    std::optional<double> duel_margin;
    std::uint64_t max_matches = 100000;
};

// `varkonix --compare OLD NEW`: plays round after round of paired matches, OLD and NEW in
// the same seat against the same opponents on the same random stream, until the confidence
// sequences of the differences decide or the whole rounds that max_matches allows are played;
// then writes the verdict. A shard plays every round of its share up to max_matches (it cannot
// know what the others saw) and leaves the verdict to the merge. With --results FILE the header
// names OLD, NEW and the opponents with their programs' hashes, and each match line its field.
// Signals stop it and --resume goes on with FILE as in a batch. Returns the exit status.
int run_compare(const CompareOptions& options, const SeriesOutput& output);

// The comparison whose results start with `header`, for a merge of its shards: its matches
// read in match order up to the verdict, as one run reads them, so that it stops where that run
// stops. Throws ResultsError for a plan that makes no comparison; the kind refuses a match whose
// field the design does not give, and a match missing before the verdict.
std::unique_ptr<SeriesKind> merged_comparison(const RunHeader& header, const std::string& file);

}  // namespace vx
