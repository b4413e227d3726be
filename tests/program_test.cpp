// End-to-end runs of build/varkonix.
#include <gtest/gtest.h>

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
    EXPECT_NE(r.output.find("varkonix: cannot read /nonexistent/battle.cfg: No such file or directory"),
              std::string::npos)
        << r.output;
}

TEST(Program, DirectoryAsConfigurationFile) {
    fake::TempDir dir;
    fake::CommandResult r = fake::run_command(varkonix(dir.path()));
    EXPECT_EQ(r.status, 21);  // EISDIR
    EXPECT_NE(r.output.find("Is a directory"), std::string::npos);
}

}  // namespace
}  // namespace vx
