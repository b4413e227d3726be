#include "web/report_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "web/embedded_web.h"
#include "web/page_text.h"

namespace vx {

namespace {

constexpr double label_width = 230;
constexpr double plot_width = 480;
constexpr double figure_width = 190;
constexpr double row_height = 26;
constexpr double axis_height = 26;

// One colour per kind of damage, told apart in print and by the colour-blind alike.
constexpr std::array<const char*, 8> part_colors{"#4c78a8", "#f58518", "#54a24b", "#e45756",
                                                 "#72b7b2", "#b279a2", "#9d755d", "#bab0ac"};

// Coordinates with one decimal, whatever the locale.
std::string num(double value) {
    std::array<char, 32> text{};
    const auto end =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 1);
    return std::string(text.data(), end.ptr);
}

std::string attr(std::string_view name, std::string_view value) {
    return " " + std::string(name) + "=\"" + html_escaped(value) + "\"";
}

std::string svg_open(const std::string& id, const std::string& kind, double width, double height,
                     const std::string& title) {
    return "<svg" + attr("id", id) + attr("class", "plot " + kind) +
           attr("viewBox", "0 0 " + num(width) + " " + num(height)) + attr("width", num(width)) +
           attr("height", num(height)) + " role=\"img\"" + attr("aria-label", title) + ">\n";
}

std::string text_at(double x, double y, const std::string& css, std::string_view text,
                    const char* anchor = "start") {
    return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\"" + attr("class", css) +
           attr("text-anchor", anchor) + ">" + html_escaped(text) + "</text>";
}

std::string line(double x1, double y1, double x2, double y2, const std::string& css) {
    return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" +
           num(y2) + "\"" + attr("class", css) + "/>";
}

std::string rect(double x, double y, double width, double height, const std::string& css,
                 const std::string& fill) {
    return "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(width) +
           "\" height=\"" + num(height) + "\"" + attr("class", css) + attr("fill", fill);
}

// Grid lines and labels at 0, 25, 50, 75 and 100% of a share axis.
std::string share_axis(double bottom) {
    std::string out;
    for (int p = 0; p <= 100; p += 25) {
        const double x = label_width + plot_width * p / 100.0;
        out += line(x, axis_height - 6, x, bottom, "grid") + "\n";
        out += text_at(x, axis_height - 10, "axis", std::to_string(p) + "%", "middle") + "\n";
    }
    return out;
}

std::string share_chart(const ShareChart& chart) {
    const double height = axis_height + row_height * static_cast<double>(chart.bars.size()) + 8;
    std::string out = "<section class=\"chart\">\n<h2>" + html_escaped(chart.title) + "</h2>\n";
    out +=
        svg_open(chart.id, "shares", label_width + plot_width + figure_width, height, chart.title);
    out += share_axis(height - 4);
    double y = axis_height;
    for (const ShareBar& bar : chart.bars) {
        const double mid = y + row_height / 2;
        const double low = label_width + plot_width * std::clamp(bar.low, 0.0, 1.0);
        const double high = label_width + plot_width * std::clamp(bar.high, 0.0, 1.0);
        out += "<g class=\"bar\"" + attr("data-label", bar.label) +
               attr("data-value", bar.value_text) + attr("data-interval", bar.interval_text) + ">";
        out += "<title>" +
               html_escaped(bar.label + ": " + bar.value_text + ", 95% interval " +
                            bar.interval_text) +
               "</title>";
        out += text_at(label_width - 8, mid + 4, "label", bar.label, "end");
        out += rect(label_width, y + 5, plot_width * std::clamp(bar.value, 0.0, 1.0),
                    row_height - 10, "value", bar.color) +
               "/>";
        out += line(low, mid, high, mid, "interval");
        out += line(low, mid - 6, low, mid + 6, "interval");
        out += line(high, mid - 6, high, mid + 6, "interval");
        out += text_at(label_width + plot_width + 10, mid + 4, "figure",
                       bar.value_text + "  (" + bar.interval_text + ")");
        out += "</g>\n";
        y += row_height;
    }
    return out + "</svg>\n</section>\n";
}

// White at even, shading to green as the row wins and to red as it loses.
std::string heat_color(double rate) {
    const double t = std::clamp(rate, 0.0, 1.0);
    const std::array<double, 3> even{247, 247, 247};
    const std::array<double, 3> far =
        t >= 0.5 ? std::array<double, 3>{26, 152, 80} : std::array<double, 3>{215, 48, 31};
    const double share = std::abs(t - 0.5) * 2;
    std::string hex = "#";
    constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < 3; ++i) {
        const int v = static_cast<int>(std::lround(even[i] + (far[i] - even[i]) * share));
        hex += digits[v / 16];
        hex += digits[v % 16];
    }
    return hex;
}

std::string heat_map(const HeatMap& map) {
    constexpr double cell = 38;
    const double n = static_cast<double>(map.labels.size());
    const double width = label_width + cell * n + 10;
    const double height = axis_height + cell * n + 10;
    std::string out = "<section class=\"chart\">\n<h2>" + html_escaped(map.title) + "</h2>\n";
    out += svg_open(map.id, "heat", width, height, map.title);
    for (std::size_t c = 0; c < map.labels.size(); ++c) {
        const double x = label_width + cell * static_cast<double>(c) + cell / 2;
        out += text_at(x, axis_height - 8, "axis", std::to_string(c + 1), "middle") + "\n";
    }
    for (std::size_t r = 0; r < map.labels.size(); ++r) {
        const double y = axis_height + cell * static_cast<double>(r);
        out += text_at(label_width - 8, y + cell / 2 + 4, "label",
                       std::to_string(r + 1) + " " + map.labels[r], "end") +
               "\n";
        for (std::size_t c = 0; c < map.labels.size(); ++c) {
            const double x = label_width + cell * static_cast<double>(c);
            const std::optional<HeatCell>& h = map.cells[r][c];
            out += "<g class=\"cell\"" + attr("data-row", std::to_string(r + 1)) +
                   attr("data-column", std::to_string(c + 1)) +
                   attr("data-value", h ? h->value_text : "-") +
                   attr("data-interval", h ? h->interval_text : "-") + ">";
            if (!h) {
                out += rect(x + 1, y + 1, cell - 2, cell - 2, "none", "#dddddd") + "/></g>\n";
                continue;
            }
            out += "<title>" +
                   html_escaped(map.labels[r] + " against " + map.labels[c] + ": " + h->value_text +
                                " (" + h->interval_text + ")") +
                   "</title>";
            out += rect(x + 1, y + 1, cell - 2, cell - 2, "rate", heat_color(h->rate)) + "/>";
            out += text_at(x + cell / 2, y + cell / 2 + 4, "cell-text", h->value_text, "middle");
            out += "</g>\n";
        }
    }
    return out + "</svg>\n</section>\n";
}

std::string stack_chart(const StackChart& chart) {
    double most = 0;
    for (const StackRow& row : chart.rows) {
        double total = 0;
        for (const double p : row.parts)
            total += std::max(p, 0.0);
        most = std::max(most, total);
    }
    const double scale = most > 0 ? plot_width / most : 0;
    const double height = axis_height + row_height * static_cast<double>(chart.rows.size()) + 8;
    std::string out = "<section class=\"chart\">\n<h2>" + html_escaped(chart.title) + "</h2>\n";
    out +=
        svg_open(chart.id, "stacks", label_width + plot_width + figure_width, height, chart.title);
    double legend_x = label_width;
    for (std::size_t p = 0; p < chart.part_names.size(); ++p) {
        out += rect(legend_x, 6, 12, 12, "key", part_colors[p % part_colors.size()]) + "/>";
        out += text_at(legend_x + 16, 16, "axis", chart.part_names[p]) + "\n";
        legend_x += 24 + 7.5 * static_cast<double>(chart.part_names[p].size());
    }
    double y = axis_height;
    for (const StackRow& row : chart.rows) {
        out += "<g class=\"row\"" + attr("data-label", row.label) +
               attr("data-total", row.total_text) + ">";
        out += text_at(label_width - 8, y + row_height / 2 + 4, "label", row.label, "end");
        double x = label_width;
        for (std::size_t p = 0; p < row.parts.size(); ++p) {
            const double w = std::max(row.parts[p], 0.0) * scale;
            out += rect(x, y + 5, w, row_height - 10, "part", part_colors[p % part_colors.size()]) +
                   attr("data-part", chart.part_names[p]) + attr("data-value", row.part_texts[p]) +
                   "><title>" +
                   html_escaped(row.label + ", " + chart.part_names[p] + ": " + row.part_texts[p]) +
                   "</title></rect>";
            x += w;
        }
        out += text_at(x + 8, y + row_height / 2 + 4, "figure", row.total_text);
        out += "</g>\n";
        y += row_height;
    }
    return out + "</svg>\n</section>\n";
}

std::string histogram(const Histogram& h) {
    constexpr double left = 60;
    constexpr double plot_height = 200;
    constexpr double top = 16;
    const double width = label_width + plot_width + figure_width;
    const double plot = width - left - 20;
    const double height = top + plot_height + 40;
    std::uint64_t most = 0;
    for (const HistogramBin& bin : h.bins)
        most = std::max(most, bin.count);
    std::string out = "<section class=\"chart\">\n<h2>" + html_escaped(h.title) + "</h2>\n";
    out += svg_open(h.id, "lengths", width, height, h.title);
    const double bottom = top + plot_height;
    out += line(left, bottom, left + plot, bottom, "grid") + "\n";
    out += text_at(left - 6, bottom, "axis", "0", "end") + "\n";
    out += text_at(left - 6, top + 8, "axis", std::to_string(most), "end") + "\n";
    out += text_at(left + plot / 2, height - 4, "axis", "ticks", "middle") + "\n";
    const double bar = h.bins.empty() ? 0 : plot / static_cast<double>(h.bins.size());
    // About ten labels along the axis, whatever the number of bins.
    const std::size_t every = std::max<std::size_t>(1, (h.bins.size() + 9) / 10);
    for (std::size_t i = 0; i < h.bins.size(); ++i) {
        const HistogramBin& bin = h.bins[i];
        const double x = left + bar * static_cast<double>(i);
        const double tall =
            most == 0 ? 0
                      : plot_height * static_cast<double>(bin.count) / static_cast<double>(most);
        const std::string span = bin.from == bin.to
                                     ? std::to_string(bin.from)
                                     : std::to_string(bin.from) + "-" + std::to_string(bin.to);
        out += rect(x + 1, bottom - tall, std::max(bar - 2, 1.0), tall, "bin", "#4c78a8") +
               attr("data-from", std::to_string(bin.from)) +
               attr("data-to", std::to_string(bin.to)) +
               attr("data-matches", std::to_string(bin.count)) + "><title>" +
               html_escaped(span + " ticks: " + std::to_string(bin.count) +
                            (bin.count == 1 ? " match" : " matches")) +
               "</title></rect>\n";
        if (i % every == 0)
            out += text_at(x + 1, bottom + 14, "axis", std::to_string(bin.from)) + "\n";
    }
    return out + "</svg>\n</section>\n";
}

}  // namespace

std::string report_page(const ReportPage& page) {
    std::string plots;
    for (const ShareChart& chart : page.shares)
        plots += share_chart(chart);
    if (page.heat) plots += heat_map(*page.heat);
    for (const StackChart& chart : page.stacks)
        plots += stack_chart(chart);
    plots += histogram(page.lengths);
    // The report as a terminal shows it, without the blank lines around it.
    std::string_view report = page.report_text;
    report.remove_prefix(std::min(report.find_first_not_of('\n'), report.size()));
    report = report.substr(0, report.find_last_not_of(" \n") + 1);
    return fill_template(embedded_web::report_html, {{"title", html_escaped(page.title)},
                                                     {"style", embedded_web::report_css},
                                                     {"plots", plots},
                                                     {"report", html_escaped(report)}});
}

}  // namespace vx
