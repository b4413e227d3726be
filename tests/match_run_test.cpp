// Whole runs of build/varkonix on robots whose outcome does not depend on where they start.
#include <gtest/gtest.h>

#include <sstream>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

// One run of the program and what its output must show. Every text in `shown` has to occur
// somewhere and none in `absent` may; their order is not checked. Line ends inside a text are part
// of the match, which is how a case pins down the blank lines around it.
struct RunCase {
    const char* what;
    const char* config;  // options and robot lines
    const char* keys;    // fed on standard input
    std::vector<const char*> shown;
    std::vector<const char*> absent;
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.what;
}

// Runs the program from `directory`, where the robot names in the config are looked up, with
// `keys` piped to its input. The keys are printf's format inside single quotes, so they must hold
// no quote, percent sign or backslash that is meant literally. The status is that of the last
// command in the pipe: a run that hangs is stopped after 60 seconds and fails the status check
// instead of blocking the tests.
fake::CommandResult play(const std::string& config, const std::string& keys,
                         const char* directory = VARKONIX_FIXTURES) {
    fake::TempDir dir;
    const std::string cfg = dir.write("battle.cfg", config);
    // Standard output only: the run's seed follows the closing banner on standard error.
    return fake::run_command("cd " + std::string(directory) + " && printf '" + keys +
                             "' | timeout 60 " + VARKONIX_BINARY + " " + cfg + " 2>/dev/null");
}

class MatchRun : public testing::TestWithParam<RunCase> {};

// The status is checked first, with the whole output shown on failure. The 19 in the last check is
// the length of the banner text it compares with: 3 line ends, 14 characters and 2 line ends.
// Change both together.
TEST_P(MatchRun, PrintsTheOutcome) {
    const RunCase& c = GetParam();
    const fake::CommandResult r = play(c.config, c.keys);
    EXPECT_EQ(r.status, 0) << r.output;
    for (const char* text : c.shown)
        EXPECT_NE(r.output.find(text), std::string::npos) << text << "\n" << r.output;
    for (const char* text : c.absent)
        EXPECT_EQ(r.output.find(text), std::string::npos) << text << "\n" << r.output;
    // Every run ends with the closing banner.
    EXPECT_EQ(r.output.substr(r.output.size() - 19), "\n\n\nVarkonix v2.00\n\n");
}

// Options are given in both cases to show that either is accepted. Robots that sit still need a
// key to end their match: in "nNn" each key ends one of the three matches, while a single q also
// drops matches 2 and 3. The table of wins belongs to runs of several matches, so "made" must be
// absent from single ones. With -R0 the robots are compiled but there is no header and no result,
// just the banner.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchRun,
    testing::Values(RunCase{"the_survivor_wins",
                            "-GN\n-TN\nWaiter\nQuitter\n",
                            "",
                            {"\n\nMatch #1\n", "\n\nThe winner is WAITER #1 ("},
                            {"Match #2", "made", "Nobody"}},
                    RunCase{"mutual_destruction",
                            "-GN\n-TN\nQuitter\nQuitter\n",
                            "",
                            {"\n\nNobody wins!\n\n\n\nVarkonix"},
                            {"The winner"}},
                    RunCase{"wins_table_over_three_matches",
                            "-gn\n-tn\n-r3\nWaiter\nQuitter\n",
                            "",
                            {"Match #3\n",
                             "1-Waiter made 3 wins.\n2-Quitter made 0 wins.\n\n\n\n"
                             "The winner is WAITER #1 (3 wins).\n"},
                            {"Match #4", "Nobody"}},
                    RunCase{"q_ends_the_run_after_the_current_match",
                            "-GN\n-TN\n-R3\nWaiter\nWaiter\n",
                            "q",
                            {"Match #1\n",
                             "1-Waiter made 0 wins.\n2-Waiter made 0 wins.\n\nNobody wins!\n"},
                            {"Match #2", "The winner"}},
                    RunCase{"n_goes_on_to_the_next_match",
                            "-GN\n-TN\n-R3\nWaiter\nWaiter\n",
                            "nNn",
                            {"Match #3\n", "\nNobody wins!\n"},
                            {"Match #4", "The winner"}},
                    RunCase{"n_is_ignored_in_a_single_match",
                            "-GN\n-TN\nWaiter\nCountdown\n",
                            "n",
                            {"The winner is WAITER #1 ("},
                            {"made"}},
                    RunCase{"no_match_at_all",
                            "-GN\n-TN\n-R0\nWaiter\nQuitter\n",
                            "",
                            {"Robot #2 compiled succesfully.\n\n\n\n\n\n\n\n\nVarkonix v2.00\n\n"},
                            {"Match #", "winner", "Nobody"}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(MatchRun, TheStatusRowsOfEachRefreshAppearOnTheirOwnLinesInALog) {
    const fake::CommandResult r = play("-GN\n-TN\nWaiter\nCountdown\n", "");
    EXPECT_EQ(r.status, 0);
    const std::string header = "\n\nMatch #1\n";
    const std::size_t at = r.output.find(header);
    ASSERT_NE(at, std::string::npos) << r.output;
    std::vector<std::string> lines;
    // Everything after the match header, so lines[0] is the first status row.
    std::istringstream rest(r.output.substr(at + header.size()));
    for (std::string line; std::getline(rest, line);)
        lines.push_back(line);
    // Six status rows, six empty lines and the winner's line. This has to be an ASSERT, since the
    // checks below index up to lines[12] and must not run on a shorter list.
    ASSERT_GE(lines.size(), 13u) << r.output;
    // One refresh, on the first tick: six rows of two 12-character columns.
    const char* labels[] = {"Robot: ", "Armor: ", "Locat: ", "Dir.:  ", "Speed: ", "Heat:  "};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[i].substr(0, 7), labels[i]) << r.output;
        // 7 characters of label and two columns of 12 make 31. Trailing blanks count, so a row of
        // short values is as long as a full one.
        EXPECT_EQ(lines[i].size(), 31u) << lines[i];
    }
    // "#1 Waiter" is padded from 9 to 12 characters, while "#2 Countdown" fills its column
    // exactly.
    EXPECT_EQ(lines[0], "Robot: #1 Waiter   #2 Countdown");
    EXPECT_EQ(lines[4], "Speed:   0           0         ");
    // Then the report steps below the rows and names the winner.
    for (int i = 6; i < 12; ++i)
        EXPECT_EQ(lines[i], "") << r.output;
    EXPECT_EQ(lines[12].substr(0, 25), "The winner is WAITER #1 (") << r.output;
}

TEST(MatchRun, EverySampleRobotCompiles) {
    const fake::CommandResult r =
        play("-GN\n-TN\n-R0\nSniper\nRammer\nDuellist\nCrawler\nDodger\nHunter\n", "",
             VARKONIX_EXAMPLES);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Robot #6 compiled succesfully."), std::string::npos) << r.output;
}

}  // namespace
}  // namespace vx
