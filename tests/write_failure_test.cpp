// Whole runs of build/varkonix whose outputs cannot be written, on a full device and under a
// file-size limit: each reports its first failed write and ends with the status the README
// gives, and a file of lines keeps only whole lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// OUT in `arguments` stands for the output that fails.
struct Case {
    const char* arguments;
    int full_status;   // on /dev/full
    int limit_status;  // under the file-size limit; 0 for an output too short to reach it
    const char* what;  // as the message names it: "OUT" for the file's name
    bool lines;        // a file of lines: only whole lines are left in it
};

const Case cases[] = {
    {"--matches 50 --trace 1 --trace-file OUT duel.cfg >/dev/null", 28, 27, "OUT", true},
    {"--batch --matches 50 --trace 1 --trace-file OUT duel.cfg >/dev/null", 1, 1, "OUT", true},
    {"--batch --matches 50 --results OUT duel.cfg >/dev/null", 1, 1, "OUT", true},
    {"--batch --matches 50 --results - duel.cfg >OUT", 28, 27, "to standard output", true},
    {"--batch --matches 50 duel.cfg >OUT", 28, 27, "to standard output", false},
    {"--matches 50 duel.cfg >OUT", 28, 27, "to standard output", false},
    {"--merge whole.jsonl >OUT", 28, 27, "to standard output", false},
    {"--help >OUT", 28, 27, "to standard output", false},
    {"--version >OUT", 28, 0, "to standard output", false},
    {"--gif OUT duel.cfg >/dev/null", 1, 1, "OUT", false},
    {"--batch --matches 50 --report-html OUT duel.cfg >/dev/null", 1, 1, "OUT", false},
    {"--merge whole.jsonl --report-html OUT >/dev/null", 1, 1, "OUT", false},
};

std::string with_output(std::string text, const std::string& out) {
    for (std::size_t at = text.find("OUT"); at != std::string::npos; at = text.find("OUT", at))
        text.replace(at, 3, out);
    return text;
}

class WriteFailure : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.write("duel.cfg", "-GN\n-TN\n-Q\n-R1\nQuitter\nWaiter\n");
        dir.write("Quitter.VX", "DESTRUCT\n");
        dir.write("Waiter.VX", "DELAY 200\n");
        const fake::CommandResult whole =
            fake::run_command(command("--batch --matches 50 --results whole.jsonl duel.cfg"));
        ASSERT_EQ(whole.status, 0) << whole.output;
    }
    // Standard error first, so that ">OUT" in the arguments takes standard output alone.
    std::string command(const std::string& arguments) const {
        return "cd " + dir.path() + " && timeout 60 " VARKONIX_BINARY " 2>&1 " + arguments +
               " </dev/null";
    }
    fake::TempDir dir;
};

TEST_F(WriteFailure, AFullDeviceIsReportedByEveryOutput) {
    for (const Case& c : cases) {
        const fake::CommandResult r =
            fake::run_command(command(with_output(c.arguments, "/dev/full")));
        EXPECT_EQ(r.status, c.full_status) << c.arguments << "\n" << r.output;
        // The GIF and the page are written aside and renamed, which a device is never replaced
        // by.
        const std::string arguments = c.arguments;
        const bool aside =
            arguments.starts_with("--gif") || arguments.find("--report-html") != std::string::npos;
        const std::string reason = aside ? "not a regular file" : "No space left on device";
        const std::string message =
            "varkonix: cannot write " + with_output(c.what, "/dev/full") + ": " + reason + "\n";
        EXPECT_TRUE(r.output.ends_with(message)) << c.arguments << "\n" << r.output;
    }
}

TEST_F(WriteFailure, AFileCutByTheSizeLimitIsReportedAndKeepsWholeLines) {
    constexpr long limit = 1000;  // bytes: less than every output writes
    for (const Case& c : cases) {
        if (c.limit_status == 0) continue;
        const std::string out = dir.path() + "/out";
        const fake::CommandResult r =
            fake::run_command_with_file_limit(command(with_output(c.arguments, out)), limit);
        EXPECT_EQ(r.status, c.limit_status) << c.arguments << "\n" << r.output;
        const std::string message =
            "varkonix: cannot write " + with_output(c.what, out) + ": File too large\n";
        EXPECT_TRUE(r.output.ends_with(message)) << c.arguments << "\n" << r.output;
        const std::string written = read_file(out);
        EXPECT_LE(written.size(), static_cast<std::size_t>(limit)) << c.arguments;
        if (c.lines) {
            EXPECT_FALSE(written.empty()) << c.arguments;
            EXPECT_TRUE(written.ends_with("\n")) << c.arguments << "\n" << written;
        }
        std::remove(out.c_str());
    }
}

// A run whose output fails leaves the earlier file of that name as it was, and nothing beside it;
// a run that succeeds replaces it. The trace of a game is followed as it is written (tail -f), so
// it is written where it is.
TEST_F(WriteFailure, AnEarlierFileOfTheNameIsKeptWhenTheNewOneFails) {
    constexpr long limit = 1000;
    const std::string earlier = "the earlier file\n";
    const std::string out = dir.path() + "/out";
    for (const Case& c : cases) {
        if (c.limit_status == 0 || std::string(c.what) != "OUT") continue;
        if (std::string(c.arguments).starts_with("--matches 50 --trace")) continue;
        dir.write("out", earlier);
        const fake::CommandResult r =
            fake::run_command_with_file_limit(command(with_output(c.arguments, out)), limit);
        EXPECT_EQ(r.status, c.limit_status) << c.arguments << "\n" << r.output;
        EXPECT_TRUE(r.output.ends_with("varkonix: cannot write " + out + ": File too large\n"))
            << c.arguments << "\n"
            << r.output;
        EXPECT_EQ(read_file(out), earlier) << c.arguments;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
        const fake::CommandResult whole = fake::run_command(command(with_output(c.arguments, out)));
        EXPECT_EQ(whole.status, 0) << c.arguments << "\n" << whole.output;
        EXPECT_NE(read_file(out), earlier) << c.arguments;
    }
}

}  // namespace
}  // namespace vx
