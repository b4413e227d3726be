// End-to-end runs of build/varkonix.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

std::string varkonix(const std::string& arguments) {
    return std::string(VARKONIX_BINARY) + " " + arguments + " </dev/null 2>&1";
}

// The game's message on standard output; on standard error, after it, the way on.
TEST(Program, NoParameterPrintsBannerAndErrorAndFails) {
    fake::CommandResult r = fake::run_command(varkonix(""));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output,
              "\nVarkonix v2.00\n\n\nConfiguration file-name not specified.\n\n"
              "varkonix: usage: varkonix [OPTIONS] CONFIG, e.g. varkonix "
              "examples/duel.cfg (varkonix --help lists the options)\n");
    const fake::CommandResult out =
        fake::run_command(std::string(VARKONIX_BINARY) + " </dev/null 2>/dev/null");
    EXPECT_EQ(out.output, "\nVarkonix v2.00\n\n\nConfiguration file-name not specified.\n\n");
}

TEST(Program, MissingConfigurationFileExitsWithItsErrorNumber) {
    fake::CommandResult r = fake::run_command(varkonix("/nonexistent/battle.cfg"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(
        r.output.find("varkonix: cannot read /nonexistent/battle.cfg: No such file or directory"),
        std::string::npos)
        << r.output;
}

TEST(Program, DirectoryAsConfigurationFile) {
    fake::TempDir dir;
    fake::CommandResult r = fake::run_command(varkonix(dir.path()));
    EXPECT_EQ(r.status, 21);  // EISDIR
    EXPECT_NE(r.output.find("Is a directory"), std::string::npos);
}

// Standard output that cannot be written: the message on standard error (here the captured
// output), the error number as the exit status. The battle would otherwise run for ever.
TEST(Program, OutputThatCannotBeWrittenStopsTheRun) {
    struct Case {
        const char* redirection;
        int status;
        const char* reason;
    };
    for (const Case& c : {Case{">/dev/full", 28, "No space left on device"},
                          Case{">&-", 9, "Bad file descriptor"}}) {
        fake::CommandResult r =
            fake::run_command(std::string("cd ") + VARKONIX_FIXTURES + "/terminal && timeout 20 " +
                              VARKONIX_BINARY + " idle.cfg </dev/null 2>&1 " + c.redirection);
        EXPECT_EQ(r.status, c.status) << c.redirection;
        EXPECT_EQ(r.output,
                  std::string("varkonix: cannot write to standard output: ") + c.reason + "\n")
            << c.redirection;
    }
}

TEST(Program, ControlCharactersFromFilesStayAsReadOnAPipe) {
    fake::TempDir dir;
    dir.write("Esc\x1b.VX", "; \x1b[2J\x7f\n:1\nGOTO 1\n");
    dir.write("Idler.VX", ":1\nGOTO 1\n");
    // The missing third robot ends the run once the others are listed.
    dir.write("b.cfg", "-GN\n-TN\nEsc\x1b\nIdler\nMissing\n");
    fake::CommandResult r = fake::run_command("cd " + dir.path() + " && " + varkonix("b.cfg"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("(Esc\x1b.VX)"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("1: ; \x1b[2J\x7f\n"), std::string::npos) << r.output;
}

TEST(Program, UsageErrorsPrintOneLineAndNothingElse) {
    for (const char* arguments : {"--bogus duel.cfg", "--seed x duel.cfg", "-x.cfg"}) {
        fake::CommandResult r = fake::run_command(varkonix(arguments));
        EXPECT_EQ(r.status, 64) << arguments;
        EXPECT_TRUE(r.output.starts_with("varkonix: ")) << r.output;
        EXPECT_TRUE(r.output.ends_with("; try varkonix --help\n")) << r.output;
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
    }
}

TEST(Program, HelpAndVersionAnswerAtOnce) {
    fake::CommandResult help = fake::run_command(varkonix("--help"));
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.find("Usage: varkonix [OPTIONS] CONFIG") != std::string::npos);
    fake::CommandResult version = fake::run_command(varkonix("--version duel.cfg"));
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "Varkonix 2.00\n");
}

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(VARKONIX_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(Program, DoubleDashLetsAConfigurationNameStartWithADash) {
    fake::TempDir dir;
    dir.write("Waiter.VX", fixture("Waiter.VX"));
    dir.write("Quitter.VX", fixture("Quitter.VX"));
    dir.write("-x.cfg", "-GN\n-TN\nWaiter\nQuitter\n");
    fake::CommandResult r = fake::run_command("cd " + dir.path() + " && " + varkonix("-- -x.cfg"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("The winner is WAITER #1"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace vx
