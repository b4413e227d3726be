/*
 * Sets up robots in a fake World, has write_status_rows print them, and compares the console text
 * with the exact rows expected. status_of() is the path the tests share: it fills the game's
 * robots, writes the rows once and returns what the console holds. The tests cover the column
 * layout, rounding, control characters in names and the cut made for narrow terminals. Console
 * settings such as the colour, width or terminal flag must be set on the World before status_of()
 * is called, since the rows are written inside it.
 */
#include "display/status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "fakes/fakes.h"

namespace vx {
namespace {

// Plain ints keep the case tables free of casts; status_of() narrows armor, heading, speed and
// heat to 16 bits, so values must fit there.
struct RobotState {
    const char* name;
    int armor;
    double x, y;
    int heading, speed, heat;
};

// Appends to the robots already in the World and returns the console's text, so a second call on
// the same World would number its robots after the first ones. Use a fresh World for each block of
// rows.
std::string status_of(fake::World& w, std::initializer_list<RobotState> robots) {
    Game& g = w.game;
    for (const RobotState& s : robots) {
        // The count is raised before it is used as the index, so the first robot is number 1.
        Robot& b = g.robot(++g.robot_count);
        b.name = s.name;
        b.armor = static_cast<std::int16_t>(s.armor);
        b.x = s.x;
        b.y = s.y;
        b.heading = static_cast<std::int16_t>(s.heading);
        b.speed = static_cast<std::int16_t>(s.speed);
        b.heat = static_cast<std::int16_t>(s.heat);
    }
    write_status_rows(g);
    return w.console.text();
}

TEST(StatusRows, SixRowsOfTwelveCharacterColumnsInLightGrey) {
    fake::World w;
    // Starts from another colour, so the check for colour 7 below holds only if the rows set it
    // themselves.
    w.console.text_color(2);
    const std::string text =
        status_of(w, {{"Bob", 100, 50.0, 949.0, 0, 0, 0}, {"Ann", 87, 100.4, 899.5, 90, 50, 12}});
    // The first row has a label of 7 characters and columns of 12, the others a label of 9 and
    // columns of 12 with 10 for the last. Both come to 31 for two robots: 7 + 12 + 12 and 9 + 12 +
    // 10. Locations are rounded, 100.4 to 100 and 899.5 to 900.
    EXPECT_EQ(text,
              "Robot: #1 Bob      #2 Ann      \n"
              "Armor:   100%        87%       \n"
              "Locat:   50,949      100,900   \n"
              "Dir.:    0           90        \n"
              "Speed:   0           50        \n"
              "Heat:    0           12        ");
    EXPECT_EQ(w.console.text_in(7), text);
    // Column 1 of the current row first, then back to column 1 five rows up.
    EXPECT_EQ(w.console.cursor_moves, (std::vector<int>{0, 5}));
}

TEST(StatusRows, NamesAreWrittenAsFileText) {
    fake::World w;
    w.console.terminal = true;
    const std::string text =
        status_of(w, {{"B\x1b[2J", 100, 0, 0, 0, 0, 0}, {"Ann", 1, 0, 0, 0, 0, 0}});
    // The escape character is shown as two, "^[". The padding matches the five characters of the
    // raw name, four spaces to make nine, so this column comes out 13 wide instead of 12.
    EXPECT_EQ(text.substr(0, text.find('\n')), "Robot: #1 B^[[2J    #2 Ann      ");
}

TEST(StatusRows, SixRobotsWithShortNamesFitEightyColumns) {
    fake::World w;
    // The first robot has the longest name that fits, 3 characters for "#1 " plus 9, and a
    // location that rounds up to 1000,1000. The full width is 7 + 6 * 12 = 79, one less than 80.
    const std::string text = status_of(w, {{"Ninechars", 100, 999.5, 999.5, 359, 100, 550},
                                           {"B", 1, 0, 0, 0, 0, 0},
                                           {"C", 1, 0, 0, 0, 0, 0},
                                           {"D", 1, 0, 0, 0, 0, 0},
                                           {"E", 1, 0, 0, 0, 0, 0},
                                           {"F", 1, 0, 0, 0, 0, 0}});
    std::size_t start = 0;
    for (int row = 0; row < 6; ++row) {
        const std::size_t end = text.find('\n', start);
        // The last row has no line end, so its length is taken to the end of the text. After that
        // row start is no longer used.
        EXPECT_EQ((end == std::string::npos ? text.size() : end) - start, 79u) << "row " << row;
        start = end + 1;
    }
}

struct ColumnCase {
    const char* what;
    RobotState first;
    int row;  // 0..5
    const char* expected;
};

// GoogleTest finds this overload by the argument's type and shows the description when a case
// fails, instead of the bytes of the struct.
void PrintTo(const ColumnCase& c, std::ostream* os) {
    *os << c.what;
}

class StatusColumn : public testing::TestWithParam<ColumnCase> {};

TEST_P(StatusColumn, FormatsTheRow) {
    const ColumnCase& c = GetParam();
    fake::World w;
    // The second robot is the same in each case, so the expected row also shows where the next
    // column begins.
    const std::string text = status_of(w, {c.first, {"Ann", 50, 10.0, 20.0, 30, 40, 60}});
    std::size_t start = 0;
    // Skips one line end for each row before the wanted one. For row 5 no further line end is
    // found, and substr then stops at the end of the text.
    for (int row = 0; row < c.row; ++row)
        start = text.find('\n', start) + 1;
    EXPECT_EQ(text.substr(start, text.find('\n', start) - start), c.expected) << c.what;
}

// 2.5 must give 3, where rounding halves to even would give 2. A name of 12 characters uses up the
// padding, so "#2" follows it directly, while the other rows keep their columns.
INSTANTIATE_TEST_SUITE_P(Cases, StatusColumn,
                         testing::Values(ColumnCase{"a wide name is kept whole and shifts the rest",
                                                    {"Twelve_chars", 100, 0, 0, 0, 0, 0},
                                                    0,
                                                    "Robot: #1 Twelve_chars#2 Ann      "},
                                         ColumnCase{"a wide name widens row 1 only",
                                                    {"Twelve_chars", 100, 0, 0, 0, 0, 0},
                                                    1,
                                                    "Armor:   100%        50%       "},
                                         ColumnCase{"halves round away from zero",
                                                    {"A", 9, 2.5, 0.49, 0, 0, 0},
                                                    2,
                                                    "Locat:   3,0         10,20     "},
                                         ColumnCase{"negative heat keeps its sign",
                                                    {"A", 9, 0, 0, 0, 0, -7},
                                                    5,
                                                    "Heat:    -7          60        "},
                                         ColumnCase{"a destroyed robot keeps its column",
                                                    {"A", 0, 0, 0, 345, 5, 8},
                                                    1,
                                                    "Armor:   0%          50%       "},
                                         ColumnCase{"the widest location fits its column",
                                                    {"A", 9, 1000.0, 1000.0, 0, 0, 0},
                                                    2,
                                                    "Locat:   1000,1000   10,20     "}),
                         [](const testing::TestParamInfo<ColumnCase>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ within the suite, so the descriptions must still differ once
                             // their spaces have become underscores.
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(*c) ? *c : '_';
                             return name;
                         });

// Six robots' rows are 79 characters wide. On a narrower terminal each row is cut one column
// short of its edge, so that none wraps and the block stays in place; ">>" ends the first row
// where robots are left out. A wide terminal, or none (a log), gets the rows whole.
TEST(StatusRows, RowsAreCutToANarrowTerminalAndSaySo) {
    struct Case {
        int width;
        std::size_t longest;
        bool marked;
    };
    for (const Case& c :
         {Case{0, 79, false}, Case{80, 79, false}, Case{60, 59, true}, Case{40, 39, true}}) {
        fake::World w;
        // Width 0 stands for no terminal and leaves the rows whole. At 80 the 79 characters just
        // fit, at 60 the limit is 59.
        w.console.width = c.width;
        const std::string text = status_of(w, {{"Alpha", 100, 1, 2, 3, 4, 5},
                                               {"Beta", 100, 1, 2, 3, 4, 5},
                                               {"Gamma", 100, 1, 2, 3, 4, 5},
                                               {"Delta", 100, 1, 2, 3, 4, 5},
                                               {"Epsilon", 100, 1, 2, 3, 4, 5},
                                               {"Zeta", 100, 1, 2, 3, 4, 5}});
        const std::vector<std::string> rows = fake::lines_of(text);
        // Stops here on a wrong count, because rows 0 and 1 are indexed below.
        ASSERT_EQ(rows.size(), 6u) << c.width;
        std::size_t longest = 0;
        for (const std::string& row : rows)
            longest = std::max(longest, row.size());
        EXPECT_EQ(longest, c.longest) << c.width << "\n" << text;
        EXPECT_EQ(rows[0].ends_with(">>"), c.marked) << rows[0];
        EXPECT_TRUE(rows[1].starts_with("Armor:   100%")) << rows[1];
    }
}

}  // namespace
}  // namespace vx
