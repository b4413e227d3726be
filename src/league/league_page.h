#pragma once

#include <string>
#include <string_view>

#include "league/league_report.h"
#include "league/standings.h"

namespace vx {

// The page of a league's report (--report-html): the scores with their intervals, the duel
// table as a heat map, damage by cause and match lengths, drawn from the figures of the printed
// report, and `report_text`, the report as printed.
std::string league_report_page(const LeagueHeading& heading, const Standings& standings,
                               const LeagueFigures& figures, std::string_view report_text);

}  // namespace vx
