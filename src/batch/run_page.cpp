#include "batch/run_page.h"

#include <array>
#include <cstdio>

#include "graphics/framebuffer.h"

namespace vx {

namespace {

constexpr std::uint64_t most_bins = 40;

StackChart damage_chart(const RunFigures& f, bool dealt) {
    StackChart chart = damage_chart_frame(dealt);
    const std::size_t shown = damage_chart_causes(dealt);
    for (const RobotFigures& r : f.robots) {
        StackRow& row = chart.rows.emplace_back();
        row.label = r.label;
        const auto& by_cause = dealt ? r.dealt : r.taken;
        for (std::size_t c = 0; c < shown; ++c) {
            row.parts.push_back(by_cause[c]);
            row.part_texts.push_back(mean_text(f, by_cause[c]));
        }
        row.total_text = mean_text(f, dealt ? r.dealt_total : r.taken_total);
    }
    return chart;
}

// A colour of the palette as the 16-colour screen shows it.
std::string palette_rgb(int color) {
    const Rgb c = mode_palette(16)[static_cast<std::size_t>(color)];
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "#%02x%02x%02x", c.red, c.green, c.blue);
    return text.data();
}

}  // namespace

std::size_t damage_chart_causes(bool dealt) {
    return dealt ? crediting_cause_count : damage_cause_count;
}

StackChart damage_chart_frame(bool dealt) {
    StackChart chart;
    chart.id = dealt ? "dealt" : "taken";
    chart.title = dealt ? "Damage dealt per match, by cause" : "Damage taken per match, by cause";
    for (std::size_t c = 0; c < damage_chart_causes(dealt); ++c)
        chart.part_names.emplace_back(damage_cause_names[c]);
    return chart;
}

std::vector<HistogramBin> length_bins(const std::map<std::uint32_t, std::uint64_t>& lengths) {
    std::vector<HistogramBin> bins;
    if (lengths.empty()) return bins;
    const std::uint64_t shortest = lengths.begin()->first;
    const std::uint64_t longest = lengths.rbegin()->first;
    const auto fits = [&](std::uint64_t width) {
        return longest / width - shortest / width < most_bins;
    };
    std::uint64_t scale = 1;
    while (!fits(5 * scale))
        scale *= 10;
    const std::uint64_t width = fits(scale) ? scale : fits(2 * scale) ? 2 * scale : 5 * scale;
    for (std::uint64_t from = shortest / width * width; from <= longest; from += width)
        bins.push_back({from, from + width - 1, 0});
    for (const auto& [ticks, matches] : lengths)
        bins[(ticks - bins.front().from) / width].count += matches;
    return bins;
}

std::string run_report_page(const RunHeader& header, const Tally& tally,
                            std::string_view report_text) {
    const RunFigures f = run_figures(header, tally);
    ReportPage page;
    page.title = f.title.substr(0, f.title.size() - (f.title.ends_with(':') ? 1 : 0));
    ShareChart& wins = page.shares.emplace_back();
    wins.id = "wins";
    wins.title = "Win rate, with its 95% interval";
    for (const RobotFigures& r : f.robots) {
        wins.bars.push_back({r.label, palette_rgb(r.color), r.win_percent / 100, r.win_interval.low,
                             r.win_interval.high, percent_text(f, r.win_percent),
                             interval_text(f, r.win_interval)});
    }
    page.stacks.push_back(damage_chart(f, true));
    page.stacks.push_back(damage_chart(f, false));
    page.lengths = {"lengths", "Match lengths (mean " + mean_text(f, f.mean_length) + " ticks)",
                    length_bins(tally.lengths)};
    page.report_text = report_text;
    return report_page(page);
}

}  // namespace vx
