// End-to-end runs of build/varkonix that load and compile robot files from tests/fixtures.
#include <gtest/gtest.h>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

// Robot files are found in the working directory: run from the fixture's own directory.
fake::CommandResult run_in(const std::string& fixture, const std::string& config) {
    return fake::run_command("cd " VARKONIX_FIXTURES "/" + fixture + " && timeout 60 " +
                             VARKONIX_BINARY + " " + config + " </dev/null 2>&1");
}

TEST(CompileRun, ListsEveryRobotBeforeTheMatches) {
    fake::CommandResult r = run_in("duel", "duel.cfg");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string listings =
        "\nVarkonix v2.00\n\n"
        "\n\nRobot #1:  (Sitter.VX)\n\n"
        "1: ; Sitter waits\n2: :1\n3:   if enemy fire\n4: GOTO 1\n"
        "\nRobot #1 compiled succesfully.\n\n"
        "\n\nRobot #2:  (Bomber.VX)\n\n"
        "1: DESTRUCT\n"
        "\nRobot #2 compiled succesfully.\n\n";
    EXPECT_EQ(r.output.substr(0, listings.size()), listings) << r.output;
}

TEST(CompileRun, ACompileErrorStopsTheRun) {
    fake::CommandResult r = run_in("typo", "typo.cfg");
    EXPECT_EQ(r.status, 1);
    // The third robot is never loaded.
    EXPECT_EQ(r.output,
              "\nVarkonix v2.00\n\n"
              "\n\nRobot #1:  (Good.VX)\n\n1: MOVE 5\n\nRobot #1 compiled succesfully.\n\n"
              "\n\nRobot #2:  (Typo.VX)\n\n1: MOVE 5\n2: FIER\n"
              "\nUnknown identifier \"FIER\".\n\n"
              // After the game's message, on standard error: where, and what is wrong.
              "Typo.VX:2: error: \"FIER\" is no action, no condition after IF or AND, and no "
              "assignment (A=5)\n");
}

}  // namespace
}  // namespace vx
