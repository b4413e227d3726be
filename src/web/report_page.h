#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx {

// What the page of a tournament's report shows. The texts are those of the printed report, so
// that the page says what the report says; the numbers beside them only place the marks.

// A share of matches (or a score) as a bar with its interval, fractions of 1.
struct ShareBar {
    std::string label;
    std::string color;  // #rrggbb
    double value = 0;
    double low = 0;
    double high = 1;
    std::string value_text;     // "55.5%"
    std::string interval_text;  // "52.4-58.6%"
};

struct ShareChart {
    std::string id;
    std::string title;
    std::vector<ShareBar> bars;
};

// The row's rate against the column's; none on the diagonal and where they never met.
struct HeatCell {
    double rate = 0;
    std::string value_text;     // "81"
    std::string interval_text;  // "76-86"
};

struct HeatMap {
    std::string id;
    std::string title;
    std::vector<std::string> labels;                          // rows; columns are numbered
    std::vector<std::vector<std::optional<HeatCell>>> cells;  // [row][column]
};

// Amounts of one row split by kind, drawn end to end.
struct StackRow {
    std::string label;
    std::vector<double> parts;  // one per part name
    std::vector<std::string> part_texts;
    std::string total_text;
};

struct StackChart {
    std::string id;
    std::string title;
    std::vector<std::string> part_names;
    std::vector<StackRow> rows;
};

// Matches whose length lies in from..to ticks, both included.
struct HistogramBin {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::uint64_t count = 0;
};

struct Histogram {
    std::string id;
    std::string title;
    std::vector<HistogramBin> bins;
};

struct ReportPage {
    std::string title;
    std::vector<ShareChart> shares;
    std::optional<HeatMap> heat;
    std::vector<StackChart> stacks;
    Histogram lengths;
    std::string report_text;  // the report as printed
};

// The page, one file that needs nothing else: the plots drawn as SVG, the report's text below
// them. Every text from outside (robot names above all) is escaped.
std::string report_page(const ReportPage& page);

}  // namespace vx
