#include "league/league_page.h"

#include <algorithm>

#include "batch/run_page.h"
#include "web/report_page.h"

namespace vx {

namespace {

constexpr const char* bar_color = "#4c78a8";

// Only for the length of a mark: the figure shown is the report's text.
double per_match(std::uint64_t total, std::uint64_t matches) {
    return matches == 0 ? 0.0 : static_cast<double>(total) / static_cast<double>(matches);
}

std::string ranked_name(const LeagueHeading& heading, const LeagueFigures& f, std::size_t rank) {
    return std::to_string(rank + 1) + " " + heading.names[static_cast<std::size_t>(f.ranked[rank])];
}

ShareChart share_chart(const LeagueHeading& heading, const LeagueFigures& f, bool melee) {
    ShareChart chart;
    chart.id = melee ? "melee" : "duel";
    chart.title =
        melee ? "Melee win share, with its 95% interval" : "Duel score, with its 95% interval";
    for (std::size_t rank = 0; rank < f.ranked.size(); ++rank) {
        const RobotScores& s = f.scores[static_cast<std::size_t>(f.ranked[rank])];
        const double value = melee ? s.melee_share : s.duel_score;
        const Interval& i = melee ? s.melee_interval : s.duel_interval;
        chart.bars.push_back({ranked_name(heading, f, rank), bar_color, value, i.low, i.high,
                              league_percent_text(value), league_interval_text(i)});
    }
    return chart;
}

HeatMap duel_map(const LeagueHeading& heading, const Standings& standings, const LeagueFigures& f) {
    HeatMap map;
    map.id = "duels";
    const std::size_t shown = std::min<std::size_t>(f.ranked.size(), duel_table_robots);
    map.title = "Duels: the row's win rate against the column, % (a draw counts half)";
    if (shown < f.ranked.size())
        map.title +=
            ", the top " + std::to_string(shown) + " of " + std::to_string(f.ranked.size());
    for (std::size_t r = 0; r < shown; ++r) {
        map.labels.push_back(heading.names[static_cast<std::size_t>(f.ranked[r])]);
        auto& row = map.cells.emplace_back();
        for (std::size_t c = 0; c < shown; ++c) {
            const std::optional<DuelCell> cell = duel_cell(standings, f.ranked[r], f.ranked[c]);
            if (!cell) {
                row.emplace_back();
                continue;
            }
            row.push_back(HeatCell{cell->rate, cell->rate_text, cell->interval_text});
        }
    }
    return map;
}

StackChart damage_chart(const LeagueHeading& heading, const Standings& standings,
                        const LeagueFigures& f, bool dealt) {
    StackChart chart = damage_chart_frame(dealt);
    const std::size_t shown = damage_chart_causes(dealt);
    for (std::size_t rank = 0; rank < f.ranked.size(); ++rank) {
        const LeagueTotals& t = standings.totals(f.ranked[rank]);
        StackRow& row = chart.rows.emplace_back();
        row.label = ranked_name(heading, f, rank);
        const auto& by_cause = dealt ? t.damage_dealt : t.damage_taken;
        for (std::size_t c = 0; c < shown; ++c) {
            row.parts.push_back(per_match(by_cause[c], t.matches));
            row.part_texts.push_back(per_match_text(by_cause[c], t.matches, 1));
        }
        row.total_text = per_match_text(dealt ? t.dealt_total() : t.taken_total(), t.matches, 1);
    }
    return chart;
}

}  // namespace

std::string league_report_page(const LeagueHeading& heading, const Standings& standings,
                               const LeagueFigures& figures, std::string_view report_text) {
    ReportPage page;
    page.title = league_title(heading, standings.size());
    if (heading.melee_rounds > 0) page.shares.push_back(share_chart(heading, figures, true));
    if (heading.duel_rounds > 0) {
        page.shares.push_back(share_chart(heading, figures, false));
        page.heat = duel_map(heading, standings, figures);
    }
    page.stacks.push_back(damage_chart(heading, standings, figures, true));
    page.stacks.push_back(damage_chart(heading, standings, figures, false));
    page.lengths = {"lengths", "Match lengths", length_bins(standings.lengths())};
    page.report_text = report_text;
    return report_page(page);
}

}  // namespace vx
