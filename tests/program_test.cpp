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

TEST(Program, NoParameterPrintsBannerAndErrorAndFails) {
    fake::CommandResult r = fake::run_command(varkonix(""));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "\nVarkonix v2.00\n\n\nConfiguration file-name not specified.\n\n");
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
