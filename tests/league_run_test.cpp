// Whole leagues run by build/varkonix on small pools made for the purpose.
#include <gtest/gtest.h>

#include <string>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

const std::string binary = VARKONIX_BINARY;
const std::string fixtures = std::string(VARKONIX_FIXTURES) + "/league";

fake::CommandResult in_cycle(const std::string& arguments) {
    return fake::run_command("cd " + fixtures + "/cycle && timeout 120 " + binary + " --seed 5 " +
                             arguments + " 2>&1");
}

bool has(const fake::CommandResult& r, const std::string& text) {
    return r.output.find(text) != std::string::npos;
}

// Sniper beats Duellist, Duellist beats Crawler and Crawler beats Sniper.
TEST(LeagueRun, ThreeRobotsThatBeatEachOtherRoundAreACycleThatNoRatingDescribes) {
    const fake::CommandResult r =
        in_cycle("--league --pool . --duel-rounds 30 --melee-rounds 0 zero.cfg");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r, "Cycles: 1 ")) << r.output;
    const std::size_t at = r.output.find("\n  ", r.output.find("Cycles: 1 "));
    ASSERT_NE(at, std::string::npos) << r.output;
    const std::string cycle = r.output.substr(at + 3, r.output.find(" (", at) - at - 3);
    EXPECT_NE(std::string("Sniper > Duellist > Crawler > Sniper > Duellist > Crawler").find(cycle),
              std::string::npos)
        << cycle;
    EXPECT_TRUE(has(r, "Warning: this pool is not one-dimensional")) << r.output;
    EXPECT_TRUE(has(r, "duels: every pair in both seat orders, 30 times each (180 matches)"));
}

TEST(LeagueRun, EveryNumberOfJobsPrintsTheSame) {
    const std::string league = "--league --pool . --rounds 6 --field 2 zero.cfg";
    const fake::CommandResult one = in_cycle("--jobs 1 " + league);
    const fake::CommandResult eight = in_cycle("--jobs 8 " + league);
    ASSERT_EQ(one.status, 0) << one.output;
    EXPECT_EQ(one.output, eight.output);
    EXPECT_TRUE(has(one, "melees of 2: 6 rounds of 3 fields (18 matches)")) << one.output;
    EXPECT_TRUE(has(one, "Leaderboard")) << one.output;
}

TEST(LeagueRun, InputThatMakesNoLeagueIsRefusedWithAReason) {
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"one.cfg", 64, "a league needs 2 robots or more; the configuration and --pool give 1"},
        {"--pool ../twins one.cfg", 64, "the configuration and --pool give 1"},
        {"--pool ../empty one.cfg", 64, "--pool ../empty: the folder holds no robot file (.VX)"},
        {"--pool nothing one.cfg", 64, "--pool nothing: no such robot file or folder"},
        {"--field 3 zero.cfg", 64, "--field 3 is more than the pool's 2 robots"},
        {"zero.cfg", 64, "the configuration's -R is 0: give the rounds with --rounds R"},
        {"--rounds 0 zero.cfg", 64, "--rounds: '0' is outside 1..100000"},
        {"--melee-rounds 0 --duel-rounds 0 --rounds 3 zero.cfg", 64,
         "no rounds of either format to play"},
        {"--field 7 zero.cfg", 64, "--field: '7' is outside 2..6"},
        {"--pool Missing.cfg one.cfg", 64, "--pool Missing.cfg: no such robot file or folder"},
    };
    for (const Case& c : cases) {
        const fake::CommandResult r = in_cycle("--league " + c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.output;
        EXPECT_TRUE(has(r, c.message)) << c.arguments << "\n" << r.output;
    }
}

TEST(LeagueRun, AProgramGivenTwiceIsRankedOnceAndSaidSo) {
    const fake::CommandResult r = in_cycle("--league --pool ../twins --pool . --rounds 2 one.cfg");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r,
                    "../twins/Marksman.VX is the same program as Sniper (Sniper.VX): ranked "
                    "once, as Sniper"))
        << r.output;
    EXPECT_TRUE(has(r, "League of 3 robots")) << r.output;
    EXPECT_FALSE(has(r, "Marksman ")) << r.output;
}

TEST(LeagueRun, ARobotThatDoesNotCompileStopsTheLeagueWithTheGamesMessage) {
    fake::TempDir dir;
    dir.write("Broken.VX", "MOVE  5\n");
    const fake::CommandResult r =
        in_cycle("--league --rounds 1 --pool " + dir.path() + " zero.cfg");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(has(r, "Broken.VX:1: error:")) << r.output;
}

}  // namespace
}  // namespace vx
