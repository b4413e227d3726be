// What a league's statistics promise, checked on whole leagues played by build/varkonix: of the
// benchmark's pool of 30 robots (bench/make_pool), and of the samples.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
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

// Strengths fitted by the textbook minorize-maximize iteration to choices of `chosen` robots
// (the first of each `from`) out of `from`, each `weight` times: Zermelo's for pairs, Hunter's
// for finishing orders.
struct Pick {
    std::vector<int> from;
    std::size_t chosen;
    double weight;
};

std::vector<double> mm_ratings(std::size_t n, const std::vector<Pick>& picks) {
    std::vector<double> s(n, 1.0);
    for (int it = 0; it < 20000; ++it) {
        std::vector<double> won(n, 0.0);
        std::vector<double> denominator(n, 0.0);
        for (const Pick& p : picks) {
            double sum = 0;
            for (const int r : p.from)
                sum += s[static_cast<std::size_t>(r)];
            for (std::size_t k = 0; k < p.chosen; ++k)
                won[static_cast<std::size_t>(p.from[k])] += p.weight;
            for (const int r : p.from)
                denominator[static_cast<std::size_t>(r)] +=
                    p.weight * static_cast<double>(p.chosen) / sum;
        }
        for (std::size_t a = 0; a < n; ++a)
            s[a] = won[a] / denominator[a];
    }
    double mean = 0;
    for (const double v : s)
        mean += 400 * std::log10(v) / static_cast<double>(n);
    for (double& v : s)
        v = 400 * std::log10(v) - mean;
    return s;
}

// The printed ratings are the maximum-likelihood fits, refitted here from the results file by
// another method: equal to the printed whole point.
TEST(LeagueRatings, AreTheMaximumLikelihoodFitsOfTheResults) {
    fake::TempDir dir;
    const std::string results = dir.path() + "/r.jsonl";
    const fake::CommandResult r = fake::run_command("cd " + source + "/examples && " + binary +
                                                    " --league --seed 7 --rounds 20 --results " +
                                                    results + " tournament.cfg 2>&1");
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(results);
    std::vector<std::string> names;
    std::vector<Pick> duels;
    std::vector<Pick> melees;
    for (std::string text; std::getline(in, text);) {
        const nlohmann::json line = nlohmann::json::parse(text);
        if (line.contains("robots") && line.contains("league")) {
            for (const auto& robot : line["robots"])
                names.push_back(robot["name"]);
            continue;
        }
        if (!line.contains("field")) continue;
        const std::vector<int> field = line["field"];
        const std::vector<int> places = line["places"];
        const int winner = line["winner"];
        if (field.size() == 2) {
            for (std::size_t s = 0; s < 2; ++s) {
                const double points = winner == 0 ? 0.5 : winner == static_cast<int>(s) + 1;
                duels.push_back({{field[s], field[1 - s]}, 1, points});
            }
            continue;
        }
        // Each place's robots chosen out of those not yet placed, but the last place's.
        std::map<int, std::vector<int>> by_place;
        for (std::size_t s = 0; s < field.size(); ++s)
            by_place[places[s]].push_back(field[s]);
        std::vector<int> left = field;
        std::size_t groups = by_place.size();
        for (const auto& [place, group] : by_place) {
            if (--groups == 0) break;
            std::vector<int> from = group;
            for (const int x : left)
                if (std::find(group.begin(), group.end(), x) == group.end()) from.push_back(x);
            melees.push_back({from, group.size(), 1.0});
            left.assign(from.begin() + static_cast<std::ptrdiff_t>(group.size()), from.end());
        }
    }
    ASSERT_EQ(names.size(), 6u);
    const std::vector<double> duel = mm_ratings(names.size(), duels);
    const std::vector<double> melee = mm_ratings(names.size(), melees);
    const std::size_t at = r.output.find("robot     duel rating  melee rating\n");
    ASSERT_NE(at, std::string::npos) << r.output;
    std::istringstream table(r.output.substr(r.output.find('\n', at) + 1));
    for (std::size_t row = 0; row < names.size(); ++row) {
        std::string name;
        double printed_duel = 0;
        double printed_melee = 0;
        table >> name >> printed_duel >> printed_melee;
        const auto a =
            static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
        ASSERT_LT(a, names.size()) << name;
        EXPECT_NEAR(printed_duel, duel[a], 0.5 + 1e-6) << name;
        EXPECT_NEAR(printed_melee, melee[a], 0.5 + 1e-6) << name;
    }
}

}  // namespace
}  // namespace vx
