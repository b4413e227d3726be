// Whole comparisons run by build/varkonix: a robot against itself and against a copy that
// never fires.
#include <gtest/gtest.h>

#include <string>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

const std::string binary = VARKONIX_BINARY;
const std::string fixtures = std::string(VARKONIX_FIXTURES) + "/league";

fake::CommandResult compare(const std::string& arguments) {
    return fake::run_command("cd " + fixtures + "/cycle && timeout 120 " + binary +
                             " --seed 5 --compare " + arguments + " 2>&1");
}

bool has(const fake::CommandResult& r, const std::string& text) {
    return r.output.find(text) != std::string::npos;
}

TEST(CompareRun, ARobotAgainstItselfShowsNoDifference) {
    const fake::CommandResult r = compare("Sniper.VX Sniper.VX --margin 5 rivals.cfg");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r, "Verdict: no difference larger than 5 points between NEW and OLD."))
        << r.output;
    // Both intervals around 0, the same in both formats.
    EXPECT_TRUE(has(r, "melee win share  32.8%  32.8%         0.0   -4.9 to 4.9")) << r.output;
    EXPECT_TRUE(has(r, "duel score       47.8%  47.8%         0.0   -4.9 to 4.9")) << r.output;
}

TEST(CompareRun, ACopyThatNeverFiresIsWorseWithinAFewHundredMatches) {
    const fake::CommandResult r = compare("Sniper.VX ../Pacifist.VX --max-matches 1200 rivals.cfg");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r, "Verdict: NEW is worse than OLD.")) << r.output;
    const fake::CommandResult turned = compare("../Pacifist.VX Sniper.VX rivals.cfg");
    EXPECT_TRUE(has(turned, "Verdict: NEW is better than OLD.")) << turned.output;
}

TEST(CompareRun, StopsUndecidedAtTheMostMatchesAllowed) {
    const fake::CommandResult r = compare("Sniper.VX Sniper.VX --max-matches 24 rivals.cfg");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r, "2 rounds, 24 matches")) << r.output;
    EXPECT_TRUE(has(r, "Verdict: undecided after 24 matches")) << r.output;
}

TEST(CompareRun, InputThatMakesNoComparisonIsRefused) {
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"Sniper.VX Sniper.VX one.cfg", 64, "--compare needs an opponent"},
        {"Sniper.VX Sniper.VX --field 4 rivals.cfg", 64,
         "--field 4 is more than the 2 opponents and the robot compared"},
        {"Sniper.VX Nowhere.VX rivals.cfg", 1, "Robot \"Nowhere.VX\" not found."},
        {"Sniper.VX Sniper.VX --margin 0 rivals.cfg", 64, "--margin"},
        {"Sniper.VX rivals.cfg", 1, "Configuration file-name not specified."},
    };
    for (const Case& c : cases) {
        const fake::CommandResult r = compare(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.output;
        EXPECT_TRUE(has(r, c.message)) << c.arguments << "\n" << r.output;
    }
}

}  // namespace
}  // namespace vx
