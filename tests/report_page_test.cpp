#include "web/report_page.h"

#include <gtest/gtest.h>

#include <string>

namespace vx {
namespace {

ReportPage page_naming(const std::string& name) {
    ReportPage page;
    page.title = "League of " + name;
    page.shares.push_back(
        {"wins", "Wins of " + name, {{name, "#ff0000", 0.5, 0.4, 0.6, "50.0%", "40.0-60.0%"}}});
    page.heat = HeatMap{"duels",
                        "Duels",
                        {name, "B"},
                        {{std::nullopt, HeatCell{0.7, "70", "60-80"}},
                         {HeatCell{0.3, "30", "20-40"}, std::nullopt}}};
    page.stacks.push_back({"dealt", "Damage", {name}, {{name, {1.5}, {"1.5"}, "1.5"}}});
    page.lengths = {"lengths", "Lengths", {{0, 9, 3}}};
    page.report_text = "1 " + name + "  50.0%\n";
    return page;
}

// A robot's name is text of the page wherever it goes: between tags, in attributes, in the
// printed report.
TEST(ReportPage, NamesAreEscapedEverywhere) {
    const std::string name = "<b>\"Tom\" & 'Jerry'</b>";
    const std::string html = report_page(page_naming(name));
    EXPECT_EQ(html.find(name), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    const std::string escaped = "&lt;b&gt;&quot;Tom&quot; &amp; &#39;Jerry&#39;&lt;/b&gt;";
    EXPECT_NE(html.find("<title>League of " + escaped + "</title>"), std::string::npos);
    EXPECT_NE(html.find("data-label=\"" + escaped + "\""), std::string::npos);
    EXPECT_NE(html.find("1 " + escaped + "  50.0%"), std::string::npos);
}

// Every plot is drawn, with the figures it was given on its marks, and nothing but the page
// itself: no script or style from elsewhere.
TEST(ReportPage, EveryPlotCarriesItsFigures) {
    const std::string html = report_page(page_naming("A"));
    for (const char* mark :
         {"<svg id=\"wins\"", "data-value=\"50.0%\" data-interval=\"40.0-60.0%\"",
          "<svg id=\"duels\"", "data-row=\"1\" data-column=\"2\" data-value=\"70\"",
          "data-row=\"1\" data-column=\"1\" data-value=\"-\"", "<svg id=\"dealt\"",
          "data-part=\"A\" data-value=\"1.5\"", "<svg id=\"lengths\"",
          "data-from=\"0\" data-to=\"9\" data-matches=\"3\""}) {
        EXPECT_NE(html.find(mark), std::string::npos) << mark;
    }
    EXPECT_EQ(html.find("src="), std::string::npos);
    EXPECT_EQ(html.find("href="), std::string::npos);
    EXPECT_EQ(html.find("{{"), std::string::npos);
}

}  // namespace
}  // namespace vx
