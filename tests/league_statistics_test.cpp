// What a league's statistics promise, checked on whole leagues of the benchmark's pool of 30
// robots (bench/make_pool) played by build/varkonix.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fakes/fakes.h"
#include "fakes/temp_dir.h"

namespace vx {
namespace {

const std::string binary = VARKONIX_BINARY;
const std::string source = VARKONIX_SOURCE_DIR;

class PoolOfThirty : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new fake::TempDir;
        const fake::CommandResult made =
            fake::run_command(source + "/bench/make_pool " + dir_->path() + " 30 2>&1");
        ASSERT_EQ(made.status, 0) << made.output;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    // The report of a league of the pool, played from the samples' folder.
    static fake::CommandResult league(const std::string& arguments) {
        return fake::run_command("cd " + source + "/examples && timeout 300 " + binary +
                                 " --league --pool " + dir_->path() + " " + arguments + " 2>&1");
    }

    static fake::TempDir* dir_;
};

fake::TempDir* PoolOfThirty::dir_ = nullptr;

// The words of the leaderboard's rows, below its title down to the blank line.
std::vector<std::vector<std::string>> leaderboard(const std::string& report) {
    std::vector<std::vector<std::string>> rows;
    bool on = false;
    for (const std::string& line : fake::lines_of(report)) {
        if (line.starts_with("Leaderboard")) {
            on = true;
            continue;
        }
        if (!on || line.starts_with("robot")) continue;
        if (line.empty()) break;
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string w; words >> w;)
            row.push_back(w);
        rows.push_back(row);
    }
    return rows;
}

double percent(const std::string& text) {
    return std::stod(text.substr(0, text.find('%')));
}

// Every score lies inside its own interval, at both ends of the table: the half win and half
// loss that the intervals were drawn with used to push them past a score near 0 or 100%.
TEST_F(PoolOfThirty, EveryScoreLiesInsideItsOwnInterval) {
    for (const std::string& arguments :
         {std::string("--seed 13 --melee-rounds 3 --duel-rounds 2 --field 2 duel.cfg"),
          std::string("--seed 7 --rounds 5 --field 3 tournament.cfg")}) {
        const fake::CommandResult r = league(arguments);
        ASSERT_EQ(r.status, 0) << r.output;
        const auto rows = leaderboard(r.output);
        ASSERT_GE(rows.size(), 26u) << r.output;  // some of the 30 are programs given twice
        for (const auto& row : rows) {
            ASSERT_GE(row.size(), 6u);
            for (const std::size_t score : {2u, 4u}) {
                const std::string& interval = row[score + 1];
                const double low = std::stod(interval.substr(0, interval.find('-')));
                const double high = percent(interval.substr(interval.find('-') + 1));
                EXPECT_LE(low, percent(row[score])) << arguments << ": " << row[1];
                EXPECT_GE(high, percent(row[score])) << arguments << ": " << row[1];
            }
        }
    }
}

}  // namespace
}  // namespace vx
