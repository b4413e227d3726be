#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "league/league_report.h"
#include "league/standings.h"
#include "series/series.h"

namespace vx {

class HillStore;

// A hill's played matches as a league's results: the header names the current robots (the
// pool, in the order they came) and the hill's plan; the records are numbered 1.. in the
// order of the hill's own numbers, each naming its robots by pool index.
struct HillResults {
    RunHeader header;
    std::vector<MatchRecord> records;
};
// Throws HillError for a hill of fewer than 2 robots, which makes no league.
HillResults hill_results(HillStore& store);

// The league of a hill's results: its standings from the matches kept, its report as a
// league's. `hill standings` and `--merge` of `hill export` both end through it.
std::unique_ptr<SeriesKind> hill_league(const RunHeader& header, const std::string& file);

// The hill's league as the server shows it: its figures and the report as printed.
struct HillStandings {
    LeagueHeading heading;
    Standings standings{0};
    LeagueFigures figures;
    std::string report;
};
// Throws HillError for a hill of fewer than 2 robots.
HillStandings hill_standings(HillStore& store);

// `hill standings`: the report of the hill's league on output.console, and its page when
// `report_html` is given. Returns the exit status.
int write_hill_standings(HillStore& store, const SeriesOutput& output,
                         const std::optional<std::string>& report_html);

// `hill export`: the hill's league results written to `file` (aside, then renamed); throws
// HillError for a write that fails.
void export_hill(HillStore& store, const std::string& file);

}  // namespace vx
