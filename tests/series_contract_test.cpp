// What every kind of series promises, whatever it plays: the same results on any number of
// threads, shards that merge into the whole run, a resumed run that ends as one never stopped,
// and a stop by signal that says how to go on. A new kind joins by one row of `kinds`.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

const std::string binary = VARKONIX_BINARY;

struct Kind {
    const char* name;
    std::string folder;     // where it is played
    std::string series;     // the command, without its seed, jobs and results
    std::string long_one;   // the same kind, long enough to be stopped while it plays
    std::uint64_t matches;  // of `series`
};

const std::string cycle = std::string(VARKONIX_FIXTURES) + "/league/cycle";

const Kind kinds[] = {
    {"batch", VARKONIX_EXAMPLES, "--batch --matches 40 tournament.cfg",
     "--batch --matches 3000 tournament.cfg", 40},
    {"league", cycle, "--league --pool . --rounds 4 zero.cfg",
     "--league --pool . --rounds 300 zero.cfg", 36},
    // Decided in 16 rounds of 12 matches; a shard of two plays all its matches.
    {"comparison", cycle, "--compare Sniper.VX ../Pacifist.VX --max-matches 1200 rivals.cfg",
     "--compare Sniper.VX ../Pacifist.VX --max-matches 50000 --shard 1/2 rivals.cfg", 192},
};

void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.name;
}

fake::CommandResult play(const Kind& kind, const std::string& arguments) {
    return fake::run_command("cd " + kind.folder + " && timeout 120 " + binary + " --seed 5 " +
                             arguments + " 2>&1");
}

// From the banner on: notes on the pool come before it.
std::string report_of(const fake::CommandResult& r) {
    return r.output.substr(std::min(r.output.size(), r.output.find("Varkonix v2.00")));
}

// The first `lines` lines of `text`, and `torn` bytes of the next.
std::string first_lines(const std::string& text, std::size_t lines, std::size_t torn = 0) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < lines && at < text.size(); ++k)
        at = text.find('\n', at) + 1;
    return text.substr(0, std::min(text.size(), at + torn));
}

class SeriesContract : public testing::TestWithParam<Kind> {
  protected:
    // The whole series on one thread, with its results in whole.jsonl.
    void SetUp() override {
        whole_file_ = dir_.path() + "/whole.jsonl";
        whole_ = play(GetParam(), "--jobs 1 --results " + whole_file_ + " " + GetParam().series);
        ASSERT_EQ(whole_.status, 0) << whole_.output;
        whole_text_ = fake::file_text(whole_file_);
    }

    fake::TempDir dir_;
    std::string whole_file_;
    fake::CommandResult whole_;
    std::string whole_text_;
};

TEST_P(SeriesContract, EveryNumberOfJobsGivesTheSameReportAndResults) {
    const std::string results = dir_.path() + "/eight.jsonl";
    const fake::CommandResult eight =
        play(GetParam(), "--jobs 8 --results " + results + " " + GetParam().series);
    ASSERT_EQ(eight.status, 0) << eight.output;
    EXPECT_EQ(eight.output, whole_.output);
    EXPECT_TRUE(fake::file_text(results) == whole_text_);
}

TEST_P(SeriesContract, ShardsMergeInAnyOrderIntoTheReportOfTheWholeRun) {
    std::string files;
    for (const char* k : {"3", "1", "2"}) {
        const std::string file = dir_.path() + "/" + k + ".jsonl";
        const fake::CommandResult shard =
            play(GetParam(),
                 "--shard " + std::string(k) + "/3 --results " + file + " " + GetParam().series);
        ASSERT_EQ(shard.status, 0) << k << "\n" << shard.output;
        files += " " + file;
    }
    const fake::CommandResult merged = fake::run_command(binary + " --merge" + files + " 2>&1");
    ASSERT_EQ(merged.status, 0) << merged.output;
    EXPECT_EQ(report_of(merged), report_of(whole_));
}

// Merges go in a tree: parts of the shards merged into files of their own (plain or
// compressed), those merged into the whole, whose report is the single run's and whose file is
// a results file of the whole run (the single run's own, byte for byte, where the run plays every
// match: a comparison's shards play on past its verdict). Each file's header says which shards it
// holds, so that a shard held twice or missing is still named through the tree.
TEST_P(SeriesContract, MergesInATreeMakeTheWholeRunAndStillNameEveryShardHeldTwiceOrMissing) {
    const std::string d = dir_.path() + "/";
    for (int k = 1; k <= 6; ++k) {
        const fake::CommandResult shard =
            play(GetParam(), "--shard " + std::to_string(k) + "/6 --results " + d +
                                 std::to_string(k) + ".jsonl " + GetParam().series);
        ASSERT_EQ(shard.status, 0) << k << "\n" << shard.output;
    }
    const auto merge = [&](const std::string& files) {
        return fake::run_command("cd " + d + " && " + binary + " --merge " + files + " 2>&1");
    };
    const fake::CommandResult a = merge("3.jsonl 1.jsonl --results a.jsonl");
    ASSERT_EQ(a.status, 0) << a.output;
    EXPECT_NE(a.output.find("Merged shards 1 and 3 of 6: "), std::string::npos) << a.output;
    ASSERT_EQ(merge("5.jsonl 2.jsonl 4.jsonl --results b.jsonl.gz").status, 0);
    const fake::CommandResult whole = merge("b.jsonl.gz a.jsonl 6.jsonl --results w.jsonl.gz");
    ASSERT_EQ(whole.status, 0) << whole.output;
    EXPECT_EQ(report_of(whole), report_of(whole_));
    EXPECT_EQ(report_of(merge("w.jsonl.gz")), report_of(whole_));
    if (std::string(GetParam().name) != "comparison") {
        EXPECT_TRUE(fake::run_command("zcat " + d + "w.jsonl.gz").output == whole_text_);
    }

    struct Refused {
        const char* files;
        std::vector<std::string> said;
    };
    const Refused refused[] = {
        {"a.jsonl 6.jsonl 3.jsonl",
         {"varkonix: 3.jsonl:1: shard 3/6 is already in a.jsonl\n",
          "varkonix: --merge: shards 2, 4 and 5 of 6 are missing\n"}},
        {"b.jsonl.gz a.jsonl",
         {"varkonix: --merge: shard 6 of 6 is missing\n",
          "varkonix: --merge: shards to play again: 6 of 6\n"}},
        {"a.jsonl 6.jsonl 2.jsonl --results c.jsonl", {}},  // a part: no fault
        {"c.jsonl b.jsonl.gz",
         {"varkonix: b.jsonl.gz:1: shard 2/6 is already in c.jsonl\n",
          "varkonix: --merge: shards 4 and 5 of 6 are missing\n"}},
        {"a.jsonl 1.jsonl --results a.jsonl",
         {"varkonix: --results a.jsonl would overwrite the results file a.jsonl; try varkonix "
          "--help\n"}},
    };
    for (const Refused& r : refused) {
        const std::string before = fake::file_text(d + "a.jsonl");
        const fake::CommandResult merged = merge(r.files);
        EXPECT_EQ(merged.status, r.said.empty()                        ? 0
                                 : r.said.back().ends_with("--help\n") ? 64
                                                                       : 1)
            << r.files << "\n"
            << merged.output;
        for (const std::string& said : r.said)
            EXPECT_NE(merged.output.find(said), std::string::npos) << r.files << "\n"
                                                                   << merged.output;
        EXPECT_TRUE(fake::file_text(d + "a.jsonl") == before) << r.files;
    }
    // A merge that fails leaves an earlier file of its output's name as it was, and nothing
    // beside it.
    dir_.write("broken.jsonl", first_lines(fake::file_text(d + "2.jsonl"), 3));
    dir_.write("w.jsonl", "earlier\n");
    const fake::CommandResult failed = merge("a.jsonl broken.jsonl --results w.jsonl");
    EXPECT_EQ(failed.status, 1) << failed.output;
    EXPECT_NE(failed.output.find("varkonix: broken.jsonl:3: cut short"), std::string::npos)
        << failed.output;
    EXPECT_EQ(fake::file_text(d + "w.jsonl"), "earlier\n");
    EXPECT_EQ(fake::run_command("ls " + d + " | grep -c part").output, "0\n");
    // A write that fails is said, with the system's error number as the status.
    const fake::CommandResult full = merge("a.jsonl --results /dev/full");
    EXPECT_EQ(full.status, 28) << full.output;
    EXPECT_NE(full.output.find("varkonix: cannot write /dev/full: No space left on device"),
              std::string::npos)
        << full.output;
}

// The recipe of docs/many-machines.md for one host: GNU parallel plays the shards, the merge reads
// them all.
TEST_P(SeriesContract, ShardsPlayedByGnuParallelMergeIntoTheWholeRun) {
    if (fake::run_command("command -v parallel >/dev/null").status != 0) {
        GTEST_SKIP() << "GNU parallel is not installed";
    }
    const fake::CommandResult played = fake::run_command(
        "cd " + GetParam().folder + " && parallel --will-cite -j 4 " + binary +
        " --seed 5 --jobs 2 --shard {}/4 --results " + dir_.path() + "/shard{}.jsonl.gz " +
        GetParam().series + " '>/dev/null' '2>&1' ::: 1 2 3 4");
    ASSERT_EQ(played.status, 0) << played.output;
    const fake::CommandResult merged =
        fake::run_command(binary + " --merge " + dir_.path() + "/shard*.jsonl.gz 2>&1");
    ASSERT_EQ(merged.status, 0) << merged.output;
    EXPECT_EQ(report_of(merged), report_of(whole_));
}

TEST_P(SeriesContract, AResumedRunEndsAsOneNeverStopped) {
    const std::string results = dir_.path() + "/r.jsonl";
    const std::size_t all = GetParam().matches + 2;  // the header and the end line
    struct Cut {
        std::size_t lines;  // kept whole
        std::size_t torn;   // bytes of the next line
    };
    for (const Cut c : {Cut{0, 30}, Cut{1, 0}, Cut{9, 0}, Cut{17, 100}, Cut{all - 1, 0},
                        Cut{all - 1, 5}, Cut{all, 0}}) {
        for (const char* jobs : {"1", "8"}) {
            dir_.write("r.jsonl", first_lines(whole_text_, c.lines, c.torn));
            const fake::CommandResult resumed =
                play(GetParam(), "--resume --jobs " + std::string(jobs) + " --results " + results +
                                     " " + GetParam().series);
            const std::string where =
                std::to_string(c.lines) + "+" + std::to_string(c.torn) + " --jobs " + jobs;
            ASSERT_EQ(resumed.status, 0) << where << "\n" << resumed.output;
            EXPECT_EQ(report_of(resumed), report_of(whole_)) << where;
            EXPECT_TRUE(fake::file_text(results) == whole_text_) << where;
        }
    }
}

// A compressed file goes on too: what it keeps is compressed anew beside it, and the new lines
// follow; a file whose writer was killed before its trailer keeps what it holds.
TEST_P(SeriesContract, ACompressedResultsFileGoesOnAsAPlainOneDoes) {
    const std::string results = dir_.path() + "/r.jsonl.gz";
    const std::size_t all = GetParam().matches + 2;
    for (const std::size_t lines : {std::size_t{1}, std::size_t{9}, all - 1}) {
        for (const bool trailer : {true, false}) {
            dir_.write("cut.jsonl", first_lines(whole_text_, lines, 50));
            // gzip's own file, or the same cut before its trailer (a killed writer's).
            const std::string made = trailer ? "gzip -c cut.jsonl >r.jsonl.gz"
                                             : "gzip -c cut.jsonl | head -c -8 >r.jsonl.gz";
            ASSERT_EQ(fake::run_command("cd " + dir_.path() + " && " + made).status, 0);
            const fake::CommandResult resumed = play(
                GetParam(), "--resume --jobs 8 --results " + results + " " + GetParam().series);
            const std::string where = std::to_string(lines) + (trailer ? "" : " without trailer");
            ASSERT_EQ(resumed.status, 0) << where << "\n" << resumed.output;
            EXPECT_EQ(report_of(resumed), report_of(whole_)) << where;
            EXPECT_TRUE(fake::run_command("zcat " + results).output == whole_text_) << where;
            EXPECT_EQ(fake::run_command("ls " + dir_.path() + " | grep -c part").output, "0\n")
                << "nothing left beside it";
        }
    }
}

TEST_P(SeriesContract, AStopBySignalKeepsWholeLinesAndSaysTheCommandThatGoesOn) {
    const std::string series = "--seed 5 --jobs 2 --results ";
    const std::string long_file = dir_.path() + "/long.jsonl";
    const fake::CommandResult uninterrupted =
        play(GetParam(), "--jobs 2 --results " + long_file + " " + GetParam().long_one);
    ASSERT_EQ(uninterrupted.status, 0) << uninterrupted.output;
    const std::string results = dir_.path() + "/r.jsonl";
    const std::string errors = dir_.path() + "/errors.txt";
    EXPECT_EQ(fake::run_until_lines_then_sigterm("cd " + GetParam().folder + " && " + binary + " " +
                                                     series + results + " " + GetParam().long_one,
                                                 results, 30, errors),
              143);
    const std::string said = fake::file_text(errors);
    EXPECT_NE(said.find("varkonix: stopped by SIGTERM after "), std::string::npos) << said;
    // The program is named as it was started.
    const std::string go_on = binary + " --resume " + series + results + " " + GetParam().long_one;
    ASSERT_TRUE(said.ends_with("varkonix: to go on: " + go_on + "\n")) << said;
    EXPECT_EQ(fake::file_text(results).back(), '\n') << "every line whole";
    const fake::CommandResult resumed =
        fake::run_command("cd " + GetParam().folder + " && " + go_on + " 2>&1");
    EXPECT_EQ(resumed.status, 0) << resumed.output;
    // A shard's note names its file.
    std::string expected = report_of(uninterrupted);
    if (const std::size_t at = expected.find(long_file); at != std::string::npos)
        expected.replace(at, long_file.size(), results);
    EXPECT_EQ(report_of(resumed), expected);
    EXPECT_TRUE(fake::file_text(results) == fake::file_text(long_file));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SeriesContract, testing::ValuesIn(kinds),
                         [](const testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vx
