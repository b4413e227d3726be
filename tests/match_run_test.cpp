// Whole runs of build/varkonix on robots whose outcome does not depend on where they start.
#include <gtest/gtest.h>

#include <regex>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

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

fake::CommandResult play(const std::string& config, const std::string& keys,
                         const char* directory = VARKONIX_FIXTURES) {
    fake::TempDir dir;
    const std::string cfg = dir.write("battle.cfg", config);
    return fake::run_command("cd " + std::string(directory) + " && printf '" + keys +
                             "' | timeout 60 " + VARKONIX_BINARY + " " + cfg + " 2>&1");
}

class MatchRun : public testing::TestWithParam<RunCase> {};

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
    // Refreshed on the first tick, before anybody has moved.
    const std::regex block(
        "\n\nMatch #1\n"
        "Robot: #1 Waiter   #2 Countdown\n"
        "Armor:   [0-9]+% +[0-9]+% *\n"
        "Locat:   [0-9]+,[0-9]+ +[0-9]+,[0-9]+ *\n"
        "Dir\\.:    [0-9]+ +[0-9]+ *\n"
        "Speed:   0           0         \n"
        "Heat:    0           0         \n"
        "\n\n\n\n\n\nThe winner is WAITER #1 \\([0-9]+%\\)\\.\n");
    EXPECT_TRUE(std::regex_search(r.output, block)) << r.output;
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
