// Whole comparisons run by build/varkonix: a robot against itself and against a copy that
// never fires.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

const std::string binary = VARKONIX_BINARY;
const std::string fixtures = std::string(VARKONIX_FIXTURES) + "/league";

fake::CommandResult in_fixtures(const std::string& arguments) {
    return fake::run_command("cd " + fixtures + "/cycle && timeout 120 " + binary + " " +
                             arguments + " 2>&1");
}

fake::CommandResult compare(const std::string& arguments) {
    return in_fixtures("--seed 5 --compare " + arguments);
}

bool has(const fake::CommandResult& r, const std::string& text) {
    return r.output.find(text) != std::string::npos;
}

// From the banner on: the notes on the pool come before it.
std::string report_of(const fake::CommandResult& r) {
    return r.output.substr(std::min(r.output.size(), r.output.find("\nVarkonix v2.00")));
}

// Decided in 16 rounds of 12 matches, far below the 1200 matches allowed.
const std::string worse = "Sniper.VX ../Pacifist.VX --max-matches 1200 ";

// The same program under any name plays the same matches: answered at once, with no match
// played. A program of its own that plays the same (Twin, the Sniper with a line it never
// reaches) is told no different by its matches.
TEST(CompareRun, TheSameProgramIsAnsweredAtOnceAndACopyThatPlaysTheSameShowsNoDifference) {
    fake::TempDir dir;
    const fake::CommandResult same =
        compare("Sniper.VX ../twins/Marksman.VX --results " + dir.path() + "/s.jsonl rivals.cfg");
    ASSERT_EQ(same.status, 0) << same.output;
    EXPECT_TRUE(has(same, "  0 rounds, 0 matches")) << same.output;
    EXPECT_TRUE(has(same, "Verdict: no difference: NEW is the same program as OLD")) << same.output;
    const fake::CommandResult merged =
        fake::run_command(binary + " --merge " + dir.path() + "/s.jsonl 2>&1");
    EXPECT_EQ(merged.status, 0) << merged.output;
    EXPECT_EQ(merged.output, report_of(same));
    // Every shard answers it too, and their merge is the one run's report.
    std::string files;
    for (const char* k : {"1", "2"}) {
        const std::string file = dir.path() + "/" + k + ".jsonl";
        const fake::CommandResult shard =
            compare("Sniper.VX ../twins/Marksman.VX --shard " + std::string(k) + "/2 --results " +
                    file + " rivals.cfg");
        ASSERT_EQ(shard.status, 0) << shard.output;
        EXPECT_TRUE(has(shard, ": 0 matches in")) << shard.output;
        files += " " + file;
    }
    const fake::CommandResult shards = fake::run_command(binary + " --merge" + files + " 2>&1");
    EXPECT_EQ(shards.status, 0) << shards.output;
    EXPECT_EQ(shards.output, report_of(same));
    const fake::CommandResult r = compare("Sniper.VX ../Twin.VX --margin 5 rivals.cfg");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r, "Verdict: no difference larger than 5 points between NEW and OLD."))
        << r.output;
    // Both intervals around 0, the same in both formats, and both hold at once.
    EXPECT_TRUE(has(r, "melee win share  33.8%  33.8%         0.0   -4.9 to 4.9")) << r.output;
    EXPECT_TRUE(has(r, "duel score       48.1%  48.1%         0.0   -4.9 to 4.9")) << r.output;
    EXPECT_TRUE(has(r, "hold at every look and both at once, 19 times in 20.")) << r.output;
}

// The interval's ends are printed outwards with the margin's own decimals, so that the
// verdict can be read from them: a margin of 0.0001 points is not "0 points".
TEST(CompareRun, TheFiguresPrintedShowTheVerdict) {
    const fake::CommandResult r = compare(worse + "--margin 0.0001 rivals.cfg");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r, ", margin 0.0001 points:")) << r.output;
    EXPECT_TRUE(has(r, "-63.8000 to -0.2000      worse")) << r.output;
}

TEST(CompareRun, ACopyThatNeverFiresIsWorseWithinAFewHundredMatches) {
    const fake::CommandResult r = compare("Sniper.VX ../Pacifist.VX --max-matches 1200 rivals.cfg");
    ASSERT_EQ(r.status, 0) << r.output;
    // Told by the duels, where the Sniper wins by its missiles; its few melee wins are a
    // smaller difference that the comparison need not wait for.
    EXPECT_TRUE(has(r, "16 rounds, 192 matches")) << r.output;
    EXPECT_TRUE(has(r,
                    "Verdict: NEW is worse than OLD, by the duel score; the melee win share: "
                    "undecided."))
        << r.output;
    const fake::CommandResult turned = compare("../Pacifist.VX Sniper.VX rivals.cfg");
    EXPECT_TRUE(has(turned, "Verdict: NEW is better than OLD")) << turned.output;
}

// Each format may have a margin of its own: the verdict holds each to its own, the report
// and the results header say which, and a merge reads them back.
TEST(CompareRun, EachFormatMayHaveItsOwnMargin) {
    fake::TempDir dir;
    const std::string file = dir.path() + "/r.jsonl";
    const fake::CommandResult r = compare(
        "Sniper.VX ../Twin.VX --melee-margin 3 --duel-margin 4 "
        "--results " +
        file + " rivals.cfg");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r, ", margins 3 points (melees) and 4 points (duels):")) << r.output;
    EXPECT_TRUE(has(r, "no difference larger than 4 points\n")) << r.output;
    EXPECT_TRUE(has(r,
                    "Verdict: no difference larger than 3 points in the melee win share nor 4 "
                    "points in the duel score between NEW and OLD."))
        << r.output;
    EXPECT_TRUE(has({0, fake::file_text(file)}, "\"duel_margin\":0.04,")) << r.output;
    const fake::CommandResult merged = fake::run_command(binary + " --merge " + file + " 2>&1");
    EXPECT_EQ(merged.output, report_of(r));
    const fake::CommandResult zero = compare("Sniper.VX ../Twin.VX --melee-margin 0 rivals.cfg");
    EXPECT_EQ(zero.status, 64) << zero.output;
    EXPECT_TRUE(has(zero, "--melee-margin: '0' is not a number of points")) << zero.output;
}

TEST(CompareRun, StopsUndecidedAtTheMostMatchesAllowed) {
    const fake::CommandResult r = compare("Sniper.VX ../Twin.VX --max-matches 24 rivals.cfg");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(has(r, "2 rounds, 24 matches")) << r.output;
    EXPECT_TRUE(has(r, "Verdict: undecided after 24 matches")) << r.output;
}

// A shard cannot stop at the verdict, which depends on what the others play: it plays every
// round up to --max-matches, and the merge reads them in order, stopping where one run stops.
TEST(CompareRun, ShardsMergeIntoTheVerdictOfOneRun) {
    fake::TempDir dir;
    const fake::CommandResult one =
        compare(worse + "--results " + dir.path() + "/one.jsonl rivals.cfg");
    ASSERT_EQ(one.status, 0) << one.output;
    ASSERT_TRUE(has(one, "16 rounds, 192 matches")) << one.output;
    const std::string header = fake::file_text(dir.path() + "/one.jsonl").substr(0, 300);
    EXPECT_TRUE(
        header.starts_with("{\"compare\":{\"duels\":true,\"field\":3,\"margin\":0.02,"
                           "\"melees\":true,\"new\":\"../Pacifist.VX\",\"old\":\"Sniper.VX\"}"))
        << header;
    std::string files;
    for (const char* k : {"3", "1", "2"}) {
        const fake::CommandResult shard = compare(worse + "--shard " + k + "/3 --results " +
                                                  dir.path() + "/" + k + ".jsonl rivals.cfg");
        ASSERT_EQ(shard.status, 0) << shard.output;
        EXPECT_TRUE(has(shard, std::string("Shard ") + k + "/3 of the comparison: 400 matches"))
            << shard.output;
        files += " " + dir.path() + "/" + k + ".jsonl";
    }
    const fake::CommandResult merged = fake::run_command(binary + " --merge" + files + " 2>&1");
    EXPECT_EQ(merged.status, 0) << merged.output;
    EXPECT_EQ(merged.output, report_of(one));
    // The one run's own file, which ends at the verdict, merges alone.
    const fake::CommandResult alone =
        fake::run_command(binary + " --merge " + dir.path() + "/one.jsonl 2>&1");
    EXPECT_EQ(alone.output, report_of(one));
    const fake::CommandResult missing = fake::run_command(
        binary + " --merge " + dir.path() + "/1.jsonl " + dir.path() + "/2.jsonl 2>&1");
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(has(missing, "--merge: shard 3 of 3 is missing")) << missing.output;
    const fake::CommandResult page = fake::run_command(binary + " --report-html " + dir.path() +
                                                       "/p.html --merge" + files + " 2>&1");
    EXPECT_EQ(page.status, 64) << page.output;
    EXPECT_TRUE(has(page, "--report-html: the results of a comparison make no page"))
        << page.output;
}

// A resumed comparison ends as one never stopped (the contract of every series); another
// margin would stop elsewhere: the file is refused and left as it is.
TEST(CompareRun, ResumeRefusesTheResultsOfAnotherMargin) {
    fake::TempDir dir;
    const std::string whole_file = dir.path() + "/whole.jsonl";
    const fake::CommandResult whole = compare(worse + "--results " + whole_file + " rivals.cfg");
    ASSERT_EQ(whole.status, 0) << whole.output;
    const std::string whole_text = fake::file_text(whole_file);
    const std::string results = dir.path() + "/r.jsonl";
    const std::string kept = whole_text.substr(0, whole_text.find('\n') + 1);
    dir.write("r.jsonl", kept);
    const fake::CommandResult other =
        compare(worse + "--margin 3 --resume --results " + results + " rivals.cfg");
    EXPECT_EQ(other.status, 1) << other.output;
    EXPECT_TRUE(has(other, "the comparison's field, formats, margin or files differ"))
        << other.output;
    EXPECT_TRUE(fake::file_text(results) == kept);
}

// A comparison stopped by SIGTERM says how to go on, and that command reaches the verdict that
// one run never stopped reaches, with the same file.
TEST(CompareRun, AComparisonStoppedByASignalGoesOnWithTheCommandItGives) {
    fake::TempDir dir;
    // No difference, told within 1 point after some 7,000 matches.
    const std::string same = "--seed 5 --compare Sniper.VX ../Twin.VX --jobs 2 --results ";
    const std::string whole_file = dir.path() + "/whole.jsonl";
    const fake::CommandResult whole = in_fixtures(same + whole_file + " rivals.cfg");
    ASSERT_EQ(whole.status, 0) << whole.output;
    const std::string results = dir.path() + "/r.jsonl";
    const std::string errors = dir.path() + "/errors.txt";
    EXPECT_EQ(fake::run_until_lines_then_sigterm(
                  "cd " + fixtures + "/cycle && " + binary + " " + same + results + " rivals.cfg",
                  results, 100, errors),
              143);
    const std::string said = fake::file_text(errors);
    EXPECT_TRUE(said.ends_with("varkonix: to go on: " + binary + " --resume " + same + results +
                               " rivals.cfg\n"))
        << said;
    const fake::CommandResult resumed = in_fixtures("--resume " + same + results + " rivals.cfg");
    EXPECT_EQ(resumed.status, 0) << resumed.output;
    EXPECT_EQ(report_of(resumed), report_of(whole));
    EXPECT_TRUE(fake::file_text(results) == fake::file_text(whole_file));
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
        // The configuration taken for NEW: the way to write it.
        {"Sniper.VX rivals.cfg", 64,
         "--compare: needs two robot files, OLD and NEW, before the configuration: varkonix "
         "--compare OLD.VX NEW.VX CONFIG"},
        // A round of 2 opponents: 4 duels and 2 melees, each played by OLD and by NEW.
        {"Sniper.VX Sniper.VX --max-matches 11 rivals.cfg", 64,
         "--max-matches 11 is less than one round of this comparison (12 matches"},
        {"Sniper.VX Sniper.VX --shard 1/2 rivals.cfg", 64,
         "a comparison's shard keeps its matches only in --results FILE"},
        {"Sniper.VX Sniper.VX --results Sniper.VX rivals.cfg", 64,
         "would overwrite the robot file Sniper.VX"},
    };
    for (const Case& c : cases) {
        const fake::CommandResult r = compare(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.output;
        EXPECT_TRUE(has(r, c.message)) << c.arguments << "\n" << r.output;
    }
}

}  // namespace
}  // namespace vx
