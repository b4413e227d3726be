/*
 * Checks the shape of the block-letter title, how it is put on the console, and when start-up
 * shows it. cells() turns the UTF-8 lines into one character per screen cell, so the shape tests
 * can count columns. The display tests use a fake World, whose clock and console record delays,
 * mode changes and colours for comparison afterwards.
 */
#include "display/text_title.h"

#include <gtest/gtest.h>

#include "driver/startup.h"
#include "fakes/current_dir.h"
#include "fakes/fakes.h"
#include "fakes/temp_dir.h"

namespace vx {
namespace {

// Each of these characters takes three bytes in UTF-8, so the byte length of a line says nothing
// direct about its width on screen.
const std::string full_block = "\u2588";
const std::string shade = "\u2592";

// The line as one character per screen cell: '#' block, '%' shade, ' ' space, '?' anything else.
std::string cells(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        if (line.compare(i, full_block.size(), full_block) == 0) {
            out += '#';
            i += full_block.size();
        } else if (line.compare(i, shade.size(), shade) == 0) {
            out += '%';
            i += shade.size();
        } else {
            // An unknown character gives one '?' for each of its bytes, so it fails the test on
            // allowed characters and may also upset the width.
            out += line[i] == ' ' ? ' ' : '?';
            ++i;
        }
    }
    return out;
}

TEST(TextTitle, SixLinesOfSeventyCellsOfBlocksWithShadows) {
    std::size_t lit = 0;
    for (const std::string& line : text_title_lines()) {
        const std::string c = cells(line);
        ASSERT_EQ(c.size(), 70u) << line;
        EXPECT_EQ(c.find_first_not_of(" #%"), std::string::npos) << line;
        // The left margin is at least 10 cells. A line with no block at all would pass too, since
        // npos is larger than 10; the count of lit cells below keeps the title as a whole from
        // being blank.
        EXPECT_GE(c.find_first_not_of(' '), 10u) << line;
        for (std::size_t i = 0; i < c.size(); ++i) {
            // Every block has its shadow right after it, and every shadow a block before it.
            if (c[i] == '#') {
                // A block in the last cell has no room for its shadow and is compared as a space,
                // which fails.
                EXPECT_EQ(i + 1 < c.size() ? c[i + 1] : ' ', '%') << line;
                ++lit;
            }
            if (c[i] == '%') {
                EXPECT_EQ(i > 0 ? c[i - 1] : ' ', '#') << line;
            }
        }
    }
    EXPECT_GT(lit, 60u);
}

TEST(TextTitle, EightLettersSeparatedByOneOrTwoBlankColumns) {
    const auto lines = text_title_lines();
    // A column is blank when no line lights it; letters are the runs of lit columns.
    std::string lit(70, ' ');
    for (const std::string& line : lines) {
        const std::string c = cells(line);
        for (std::size_t i = 0; i < c.size(); ++i) {
            // Shadows count as lit too, so a gap is measured from the end of a letter's shadow to
            // the next letter.
            if (c[i] != ' ') lit[i] = '#';
        }
    }
    const std::size_t first = lit.find('#');
    const std::size_t last = lit.rfind('#');
    // Starts at 1 because the loop counts gaps, and n letters have n - 1 gaps between them.
    int letters = 1;
    for (std::size_t i = first; i <= last;) {
        if (lit[i] == '#') {
            ++i;
            continue;
        }
        // A blank column before last has a lit one after it, so this search finds a position and
        // the loop moves on.
        const std::size_t gap_end = lit.find('#', i);
        EXPECT_LE(gap_end - i, 2u) << lit;
        ++letters;
        i = gap_end;
    }
    EXPECT_EQ(letters, 8) << lit;
}

TEST(TextTitle, ShowsTheBannerForSevenSecondsThenRestoresTheTextMode) {
    fake::World w;
    w.game.saved_text_mode = 7;
    show_text_title(w.game);
    std::string expected = "\n\n";
    for (const std::string& line : text_title_lines())
        expected += line + "\n";
    expected += "\n\n";
    EXPECT_EQ(w.console.text_in(11), expected);
    EXPECT_EQ(w.console.text(), expected);
    EXPECT_EQ(w.console.color(), 7);
    // The title sets mode 3 for itself and then the saved mode, 7 here. The order matters: the
    // other way round would leave the title's mode in place.
    EXPECT_EQ(w.console.modes_set, (std::vector<int>{3, 7}));
    EXPECT_EQ(w.clock.delays, (std::vector<int>{7000}));
    EXPECT_GE(w.console.clears, 3);  // the clear, and each mode change
}

// The name becomes part of the test's name and may hold only letters, digits and underscores. The
// options go before the robot names in the configuration file, so each must end its own line.
struct TitleCase {
    const char* name;
    const char* options;
    bool shown;
};

void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << c.name;
}

class StartUpTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(StartUpTitle, ShownOnTheConsoleOnlyWithTheTitleOnAndGraphicsOff) {
    fake::TempDir dir;
    dir.write("A.VX", "");
    dir.write("B.VX", "");
    const std::string cfg = dir.write("battle.cfg", std::string(GetParam().options) + "A\nB\n");
    fake::World w;
    {
        // The configuration names the robots without a path, so start_up runs with their directory
        // as the current one. The block ends this object's life before the checks.
        fake::InDirectory here(dir.path());
        start_up(w.game, {cfg});
    }
    const std::string title = w.console.text_in(11);
    if (GetParam().shown) {
        // The recorded delay shows that the title was held on screen once; the other cases must
        // record none.
        EXPECT_EQ(w.clock.delays, (std::vector<int>{7000}));
        // After the listings and their four line ends, before the settings are normalised.
        EXPECT_NE(w.console.text().find("succesfully.\n\n\n\n\n\n\n\n" + text_title_lines()[0]),
                  std::string::npos);
    } else {
        EXPECT_TRUE(w.clock.delays.empty());
        EXPECT_EQ(title, "");
    }
    EXPECT_EQ(w.game.status_counter, 9);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartUpTitle,
                         testing::Values(TitleCase{"text_mode", "-GN\n", true},
                                         TitleCase{"title_off", "-GN\n-TN\n", false},
                                         TitleCase{"graphics_on", "-TN\n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vx
