#pragma once

#include <cstdint>
#include <vector>

#include "batch/statistics.h"
#include "league/standings.h"

namespace vx {

// Resamples of a bootstrap interval.
constexpr int bootstrap_resamples = 1000;

// The random stream of robot r's intervals, apart from the matches' streams and the design's.
constexpr std::uint64_t bootstrap_stream(int robot) {
    return 0x8000000000001000ULL + static_cast<std::uint64_t>(robot);
}

// A 95% percentile bootstrap interval of the mean, over groups, of each group's rate (wins and
// half the draws over matches played; groups that played nothing are left out). Each resample
// draws every group's matches again from its own results with half a win and half a loss
// added, so
// that a robot that never won (or never lost) still gets an interval of some width. Returns
// 0..1 when no group played. Draws come from `seed`'s stream `stream` alone.
Interval bootstrap_interval(const std::vector<Score>& groups, std::uint64_t seed,
                            std::uint64_t stream);

}  // namespace vx
