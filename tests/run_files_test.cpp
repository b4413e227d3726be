// Outputs that would overwrite an input or another output of the same run are refused before
// anything is opened; a file written aside replaces only a regular file or a new name.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "fakes/temp_dir.h"
#include "platform/file_target.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Names that lead to one place, and names that do not, in a folder holding `old.txt`, a folder
// `sub`, a link `to-old` to old.txt and a link `dangling` to new.txt, which does not exist.
TEST(RunFiles, NamesAreComparedByWhereTheyLead) {
    fake::TempDir dir;
    const std::string d = dir.path();
    dir.write("old.txt", "x");
    fs::create_directory(d + "/sub");
    fs::create_symlink("old.txt", d + "/to-old");
    fs::create_symlink("new.txt", d + "/dangling");
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    const Case cases[] = {
        {d + "/old.txt", d + "/old.txt", true},
        {d + "/old.txt", d + "/sub/../old.txt", true},
        {d + "/old.txt", d + "/to-old", true},
        {d + "/new.txt", d + "/./new.txt", true},
        {d + "/new.txt", d + "/sub/../new.txt", true},
        {d + "/new.txt", d + "/dangling", true},
        {d + "/new.txt", d + "/sub/new.txt", false},
        {d + "/old.txt", d + "/new.txt", false},
        {d + "/new.txt", d + "/New.txt", false},
    };
    for (const Case& c : cases) {
        RunFiles files;
        files.output("A", c.a);
        files.output("B", c.b);
        EXPECT_EQ(files.clash().has_value(), c.same) << c.a << " and " << c.b;
    }
}

TEST(RunFiles, TheNullDeviceTakesAnyNumberOfOutputs) {
    RunFiles files;
    files.output("--results /dev/null", "/dev/null");
    files.output("--trace-file /dev/null", "/dev/null");
    EXPECT_EQ(files.clash(), std::nullopt);
}

// Every file of a folder: regular files by their bytes, links by where they point, the rest by
// their kind.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().string().substr(dir.size());
        if (entry.is_symlink()) {
            files[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            files[name] = bytes.str();
        } else {
            files[name] = entry.is_directory() ? "folder" : "special";
        }
    }
    return files;
}

// Two robots for one short match: the first blows itself up at once.
class Outputs : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.write("duel.cfg", "-GN\n-TN\n-Q\n-R1\nQuitter\nWaiter\n");
        dir.write("Quitter.VX", "DESTRUCT\n");
        dir.write("Waiter.VX", "DELAY 200\n");
        fs::create_directory(dir.path() + "/sub");
        fs::create_symlink("Waiter.VX", dir.path() + "/robot-link");
        fs::create_symlink("out.txt", dir.path() + "/dangling");
        ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
    }
    // Standard error alone; standard output goes to a file outside the folder.
    fake::CommandResult run(const std::string& arguments) {
        return fake::run_command("cd " + dir.path() +
                                 " && timeout 60 " VARKONIX_BINARY " --seed 3 " + arguments +
                                 " </dev/null 2>&1 >" + logs.path() + "/out.log");
    }
    fake::TempDir dir{fake::TempDir::short_pattern};
    fake::TempDir logs;
};

TEST_F(Outputs, AnOutputThatWouldOverwriteAnInputOrAnotherOutputIsAUsageError) {
    struct Case {
        const char* arguments;
        const char* message;
    };
    const Case cases[] = {
        {"--trace 1 --trace-file Quitter.VX duel.cfg",
         "--trace-file Quitter.VX would overwrite the robot file Quitter.VX"},
        {"--trace 1 --trace-file duel.cfg duel.cfg",
         "--trace-file duel.cfg would overwrite the configuration file duel.cfg"},
        {"--gif ./duel.cfg duel.cfg",
         "--gif ./duel.cfg would overwrite the configuration file duel.cfg"},
        {"--gif robot-link duel.cfg", "--gif robot-link would overwrite the robot file Waiter.VX"},
        {"--trace 2 --trace-file out.txt --gif sub/../out.txt duel.cfg",
         "--trace-file out.txt and --gif sub/../out.txt are the same file"},
        {"--trace 2 --trace-file out.txt --gif dangling duel.cfg",
         "--trace-file out.txt and --gif dangling are the same file"},
        {"--batch --results duel.cfg duel.cfg",
         "--results duel.cfg would overwrite the configuration file duel.cfg"},
        {"--batch --results Waiter.VX duel.cfg",
         "--results Waiter.VX would overwrite the robot file Waiter.VX"},
        {"--batch --results out.txt --trace 1 --trace-file ./out.txt duel.cfg",
         "--results out.txt and --trace-file ./out.txt are the same file"},
        {"--batch --results - --trace 1 --trace-file /dev/stdout duel.cfg",
         "--results - and --trace-file /dev/stdout are the same file"},
        {"--batch --trace 1 --trace-file robot-link duel.cfg",
         "--trace-file robot-link would overwrite the robot file Waiter.VX"},
        {"--batch --report-html duel.cfg duel.cfg",
         "--report-html duel.cfg would overwrite the configuration file duel.cfg"},
        {"--batch --results out.txt --report-html ./out.txt duel.cfg",
         "--results out.txt and --report-html ./out.txt are the same file"},
        {"--league --report-html Quitter.VX duel.cfg",
         "--report-html Quitter.VX would overwrite the robot file Quitter.VX"},
        {"--html /dev/stdout duel.cfg", "standard output and --html /dev/stdout are the same file"},
        {"--trace 1 --trace-file /dev/fd/1 duel.cfg",
         "standard output and --trace-file /dev/fd/1 are the same file"},
    };
    const auto before = snapshot(dir.path());
    for (const Case& c : cases) {
        const fake::CommandResult r = run(c.arguments);
        EXPECT_EQ(r.status, 64) << c.arguments;
        // (With the results on standard output, the banner comes on standard error first.)
        EXPECT_TRUE(
            r.output.ends_with(std::string("varkonix: ") + c.message + "; try varkonix --help\n"))
            << c.arguments << "\n"
            << r.output;
        EXPECT_EQ(r.output.find("varkonix:"), r.output.rfind("varkonix:")) << r.output;
        EXPECT_EQ(snapshot(dir.path()), before) << c.arguments;
    }
}

TEST_F(Outputs, OutputsApartFromEachOtherAreWritten) {
    const fake::CommandResult both =
        run("--batch --results /dev/null --trace 1 --trace-file /dev/null duel.cfg");
    EXPECT_EQ(both.status, 0) << both.output;
    const fake::CommandResult r =
        run("--trace 1 --trace-file sub/trace.txt --gif out.gif duel.cfg");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(dir.path() + "/sub/trace.txt"));
    EXPECT_TRUE(fs::is_regular_file(dir.path() + "/out.gif"));
}

// The GIF is written aside and renamed: through a link onto the link's target, never onto a
// folder, a device or a FIFO (the FIFO stands in for a device).
TEST_F(Outputs, AFileWrittenAsideReplacesOnlyARegularFileOrANewName) {
    fs::create_symlink("fifo", dir.path() + "/fifo-link");
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case refused[] = {
        {"fifo", "not a regular file"},
        {"fifo-link", "not a regular file"},
        {"sub", "Is a directory"},
    };
    const auto before = snapshot(dir.path());
    for (const Case& c : refused) {
        const fake::CommandResult r = run(std::string("--gif ") + c.name + " duel.cfg");
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.output,
                  std::string("varkonix: cannot write ") + c.name + ": " + c.reason + "\n")
            << c.name;
        EXPECT_EQ(snapshot(dir.path()), before) << c.name;
    }
    dir.write("sub/old.gif", "old");
    fs::create_symlink("sub/old.gif", dir.path() + "/gif-link");
    const fake::CommandResult through = run("--gif gif-link duel.cfg");
    EXPECT_EQ(through.status, 0) << through.output;
    EXPECT_TRUE(fs::is_symlink(dir.path() + "/gif-link"));
    EXPECT_TRUE(snapshot(dir.path())["/sub/old.gif"].starts_with("GIF89a"));
    const fake::CommandResult fresh = run("--gif dangling duel.cfg");
    EXPECT_EQ(fresh.status, 0) << fresh.output;
    EXPECT_TRUE(fs::is_symlink(dir.path() + "/dangling"));
    EXPECT_TRUE(snapshot(dir.path())["/out.txt"].starts_with("GIF89a"));
    // Nothing left aside.
    for (const auto& [name, bytes] : snapshot(dir.path()))
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

}  // namespace
}  // namespace vx
