#include "batch/run_page.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vx {
namespace {

using Lengths = std::map<std::uint32_t, std::uint64_t>;

// Bins of one round width, from the shortest match to the longest, each match in the bin that
// holds its length, and never more than 40 of them.
TEST(RunPage, MatchLengthsFallIntoBinsOfARoundWidth) {
    struct Case {
        Lengths lengths;
        std::uint64_t width;
        std::uint64_t first;
        std::size_t bins;
    };
    const Case cases[] = {
        {{{570, 1}}, 1, 570, 1},
        {{{0, 2}, {39, 1}}, 1, 0, 40},
        {{{0, 2}, {40, 1}}, 2, 0, 21},
        {{{10, 1}, {11, 4}, {99, 1}}, 5, 10, 18},
        {{{101, 3}, {1999, 1}, {2000, 2}}, 50, 100, 39},
        {{{7, 1}, {100000, 9}}, 5000, 0, 21},
    };
    for (const Case& c : cases) {
        const std::vector<HistogramBin> bins = length_bins(c.lengths);
        ASSERT_EQ(bins.size(), c.bins) << c.lengths.begin()->first;
        EXPECT_EQ(bins.front().from, c.first);
        for (std::size_t i = 0; i < bins.size(); ++i)
            EXPECT_EQ(bins[i].to - bins[i].from + 1, c.width) << i;
        for (std::size_t i = 1; i < bins.size(); ++i)
            EXPECT_EQ(bins[i].from, bins[i - 1].to + 1) << i;
        for (const HistogramBin& bin : bins) {
            std::uint64_t in = 0;
            for (const auto& [ticks, matches] : c.lengths)
                if (ticks >= bin.from && ticks <= bin.to) in += matches;
            EXPECT_EQ(bin.count, in) << bin.from;
        }
    }
    EXPECT_TRUE(length_bins({}).empty());
}

}  // namespace
}  // namespace vx
