// Whole runs of build/varkonix that record their first match as a replay file and a page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fakes/replay_states.h"
#include "fakes/temp_dir.h"
#include "replay/gzip.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Three robots of tests/fixtures/seeded for two matches, with the seed fixed.
const std::string battle = "-GN\n-TN\n-R2\nGunner\nWanderer\nGunner\n";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Played {
    int status = -1;
    std::string out;
    std::string errors;
};
Played play(const fake::TempDir& dir, const std::string& arguments) {
    const std::string cfg = dir.write("battle.cfg", battle);
    const std::string errors = dir.path() + "/errors.txt";
    const fake::CommandResult r = fake::run_command(
        "cd " VARKONIX_FIXTURES "/seeded && timeout 120 " VARKONIX_BINARY " --seed 5 " + arguments +
        " " + cfg + " </dev/null 2>" + errors);
    const std::string text = read_file(errors);
    fs::remove(errors);
    return {r.status, r.output, text};
}

// The standard output without the status rows: where they fall is all that differs when match K
// alone is played for its recording at once, not after the matches before it.
std::string without_status_rows(const std::string& out) {
    std::istringstream in(out);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        bool row = false;
        for (const char* start : {"Robot: #", "Armor:", "Locat:", "Dir.:", "Speed:", "Heat:"})
            row = row || line.starts_with(start);
        if (!row) kept += line + "\n";
    }
    return kept;
}

// The match that --match picks is the one recorded, played as without the options; the page
// carries the same replay.
TEST(ReplayProgram, RecordsTheMatchPlayedAndPlaysItAsWithoutTheOptions) {
    for (const char* match : {"", "--match 2 "}) {
        fake::TempDir dir;
        const Played plain = play(dir, match);
        const std::string replay = dir.path() + "/battle.vxr";
        const std::string page = dir.path() + "/battle.html";
        const Played recorded =
            play(dir, std::string(match) + "--replay " + replay + " --html " + page);
        ASSERT_EQ(recorded.status, 0) << recorded.errors;
        if (*match) {
            EXPECT_EQ(without_status_rows(recorded.out), without_status_rows(plain.out));
        } else {
            EXPECT_EQ(recorded.out, plain.out);
        }
        EXPECT_EQ(recorded.errors, plain.errors);
        const std::string lines = gunzip(read_file(replay));
        const fake::ReplayRead read = fake::read_replay(lines);
        EXPECT_EQ(nlohmann::json::parse(read.header)["match"], *match ? 2 : 1) << match;
        EXPECT_EQ(nlohmann::json::parse(read.end)["end"], "over");
        const std::string html = read_file(page);
        EXPECT_TRUE(html.starts_with("<!DOCTYPE html>")) << html.substr(0, 40);
        EXPECT_EQ(html.find("{{"), std::string::npos);
        EXPECT_EQ(html.find("http"), std::string::npos) << "the page needs no network";
    }
}

TEST(ReplayProgram, AFileThatCannotBeWrittenIsAnErrorAndLeavesNothingBehind) {
    fake::TempDir dir;
    fs::create_directory(dir.path() + "/folder");
    struct Case {
        std::string arguments;
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {"--replay " + dir.path() + "/folder", dir.path() + "/folder", "Is a directory"},
        {"--html " + dir.path() + "/none/page.html", dir.path() + "/none/page.html",
         "No such file or directory"},
        {"--replay " + dir.path() + "/ok.vxr --html " + dir.path() + "/folder",
         dir.path() + "/folder", "Is a directory"},
        {"--matches 0 --replay " + dir.path() + "/none.vxr", dir.path() + "/none.vxr",
         "no match was played"},
    };
    for (const Case& c : cases) {
        const Played r = play(dir, c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments;
        EXPECT_EQ(r.errors, "varkonix: cannot write " + c.path + ": " + c.reason + "\n");
        EXPECT_EQ(r.out.find("Match #"), std::string::npos) << "nothing is played";
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"battle.cfg", "folder"})) << c.arguments;
    }
}

TEST(ReplayProgram, UsageErrors) {
    fake::TempDir dir;
    const std::string cfg = dir.path() + "/battle.cfg";
    const std::string page = dir.path() + "/page.html";
    // The configuration, a robot file and another output are never written over.
    for (const std::string& arguments :
         {"--replay " + cfg, std::string("--html Gunner.VX"),
          "--html " + page + " --replay " + page, "--gif " + page + " --html " + page}) {
        const Played r = play(dir, arguments);
        EXPECT_EQ(r.status, 64) << arguments;
        EXPECT_NE(r.errors.find("try varkonix --help"), std::string::npos) << r.errors;
        EXPECT_EQ(read_file(cfg), battle);
        EXPECT_FALSE(fs::exists(page));
    }
    for (const char* arguments : {"--batch --replay x.vxr", "--batch --html x.html", "--html ''"}) {
        const Played r = play(dir, arguments);
        EXPECT_EQ(r.status, 64) << arguments;
        EXPECT_NE(r.errors.find("try varkonix --help"), std::string::npos) << r.errors;
    }
}

}  // namespace
}  // namespace vx
