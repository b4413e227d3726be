#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "batch/statistics.h"
#include "series/match_record.h"
#include "web/report_page.h"

namespace vx {

// Matches by length in bins of a round width (1, 2, 5, 10, 20, 50 ... ticks), at most 40 of
// them from the shortest match to the longest.
std::vector<HistogramBin> length_bins(const std::map<std::uint32_t, std::uint64_t>& lengths);

// The damage chart of a report page, dealt (by the causes that credit a robot) or taken (by
// every cause), without its rows.
StackChart damage_chart_frame(bool dealt);
// Causes of damage the chart shows, in the order of the rows' parts.
std::size_t damage_chart_causes(bool dealt);

// The page of a run's report (--report-html): its plots drawn from the figures of the printed
// report, and `report_text`, the report as printed.
std::string run_report_page(const RunHeader& header, const Tally& tally,
                            std::string_view report_text);

}  // namespace vx
