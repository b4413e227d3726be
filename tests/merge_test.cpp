/*
 * Checks that the results files of a run's shards merge into what the undivided run would give,
 * and that files which do not fit together are refused with exact messages. shard_file writes a
 * file from header_of_run and record, small helpers damage or compress its text, and Shards turns
 * named texts into sources for merge_results and merge_shards. The later tests put the files on
 * disk and go through the merge command, checking its exit status, console and error text. The
 * records depend on the match number alone, so a tally over all matches is the expected result for
 * whatever split.
 */
#include "series/merge.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "batch/batch.h"
#include "commands/commands.h"
#include "fakes/fakes.h"
#include "fakes/temp_dir.h"
#include "platform/gzip_stream.h"
#include "series/results_file.h"

namespace vx {
namespace {

// Ten does not divide by 3 or 4, so those splits give shards of unequal length.
constexpr std::uint64_t run_matches = 10;

// The build's name is derived from the fingerprint, so a different fingerprint changes both;
// same_build_other_engine is there for the case where the name stays. A default Shard stands for
// the undivided run.
RunHeader header_of_run(Shard shard, std::uint64_t seed = 5,
                        const std::string& fingerprint = "00000000000000f1") {
    RunHeader h;
    h.version = "2.00";
    h.fingerprint = fingerprint;
    h.build = "build of " + fingerprint;
    h.seed = seed;
    h.matches = run_matches;
    h.max_ticks = 1000;
    h.lines_per_tick = 2;
    h.max_missiles = 4;
    h.shard = shard;
    h.robots = {{"Bob", "aa"}, {"Al", "bb"}, {"Cy", "cc"}};
    return h;
}

// Everything follows from the number: match 5 has 35 ticks, winner 1, 2 kills for robot 2 and 5
// laser shots for robot 3. Matches 4 and 8 have no winner.
MatchRecord record(std::uint64_t number) {
    MatchRecord r;
    r.number = number;
    r.ticks = static_cast<std::uint32_t>(number * 7);
    r.winner = static_cast<int>(number % 4);  // 0 now and then: nobody
    r.robot_count = 3;
    r.robots[2].stats.kills = static_cast<std::uint32_t>(number % 3);
    r.robots[3].stats.laser_shots = static_cast<std::uint32_t>(number);
    return r;
}

// The results file of one shard, and the tally of its matches.
std::string shard_file(Shard shard, Tally* tally = nullptr, std::uint64_t seed = 5,
                       const std::string& fingerprint = "00000000000000f1") {
    std::ostringstream out;
    ResultsWriter writer(out, "shard");
    writer.header(header_of_run(shard, seed, fingerprint));
    std::uint64_t n = 0;
    for (std::uint64_t m = 1; m <= run_matches; ++m) {
        // Skipped matches keep their place in the numbering: a shard's file holds the run's own
        // match numbers, not a count from 1.
        if (!shard.contains(m)) continue;
        writer.match(record(m));
        if (tally) tally->add(record(m));
        ++n;
    }
    // The end line carries the number of matches in this file, not in the run. A file without it
    // counts as cut short.
    writer.end(n);
    return out.str();
}

// `text` as a gzip file holds it.
std::string gzipped(const std::string& text) {
    // The compressed bytes come from a real file in a directory that lasts as long as this call,
    // so they are read back before returning.
    fake::TempDir dir;
    const std::string path = dir.path() + "/f.gz";
    GzipFile file(path);
    file.stream() << text;
    // finish has to come before the reading, since a gzip stream ends with a trailer that is
    // written last.
    EXPECT_TRUE(file.finish());
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `text` with the robot Bob renamed.
std::string renamed(std::string text, const std::string& name) {
    // The quotes are part of the search, so only a whole JSON string matches. If the name were
    // absent, find would give npos and replace would throw instead of returning an unchanged text.
    const std::string bob = "\"Bob\"";
    text.replace(text.find(bob), bob.size(), "\"" + name + "\"");
    return text;
}

// Owns the input streams and the sources that read from them, so it has to outlive the merge.
// Reading uses the streams up, which is why each merge gets its own Shards.
struct Shards {
    std::vector<std::istringstream> streams;
    std::vector<ResultsSource> sources;

    explicit Shards(const std::vector<std::pair<std::string, std::string>>& files) {
        // The sources refer to the streams, which cannot be copied. Without the reserve, a growing
        // vector would move them and leave the earlier sources dangling.
        streams.reserve(files.size());
        for (const auto& [name, text] : files) {
            streams.emplace_back(text);
            sources.push_back({name, streams.back()});
        }
    }
};

// The merged header has to equal that of the undivided run, so the shard entry must not survive
// from whichever file came first.
TEST(Merge, FourShardsInAnyOrderMakeTheWholeRun) {
    Tally whole;
    shard_file({}, &whole);
    Shards shards({{"s3", shard_file({3, 4})},
                   {"s1", shard_file({1, 4})},
                   {"s4", shard_file({4, 4})},
                   {"s2", shard_file({2, 4})}});
    const MergedRun run = merge_results(shards.sources);
    EXPECT_EQ(run.tally, whole);
    EXPECT_EQ(run.header, header_of_run({}));
}

// Plain and compressed files are mixed in one merge, out of order, to show that neither form has
// to be used throughout.
TEST(Merge, CompressedShardsMergeLikePlainOnes) {
    Tally whole;
    shard_file({}, &whole);
    Shards shards({{"s2.gz", gzipped(shard_file({2, 3}))},
                   {"s1", shard_file({1, 3})},
                   {"s3.gz", gzipped(shard_file({3, 3}))}});
    EXPECT_EQ(merge_results(shards.sources).tally, whole);
}

// The file with another fingerprint under the same build's name.
std::string same_build_other_engine(std::string file) {
    // Changes the fingerprint and leaves the build's name as it was, which calls for a different
    // message than two differing builds.
    const std::string fingerprint = "\"fingerprint\":\"00000000000000f1\"";
    return file.replace(file.find(fingerprint), fingerprint.size(), "\"fingerprint\":\"ffff\"");
}

// The file as the engine before version 2 wrote it: its header gives no engine version.
std::string of_engine_version_1(std::string file) {
    // The closing brace is part of the search, so that the version is cut out as the last entry of
    // its object and the JSON stays valid.
    const std::string version = ",\"version\":2}";
    return file.replace(file.find(version), version.size(), "}");
}

TEST(Merge, RefusesAShardOfAnotherRunATwiceGivenShardAndAMissingOne) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        const char* message;
    };
    // The first file given sets the run that the others are measured against, hence "than s1" in
    // the messages. With shards 1, 5 and 8 of 9 present, the missing ones are 2, 3, 4, 6, 7 and 9:
    // three in a row shrink to 2-4, while the pair 6 and 7 is listed singly. A gzip trailer is 8
    // bytes long, so dropping 8 leaves the compressed data whole but unconfirmed. In the name of
    // 21 characters, the ~2 at the end does not count towards the limit.
    const Case cases[] = {
        {"another_seed",
         {{"s1", shard_file({1, 2})}, {"s2", shard_file({2, 2}, nullptr, 6)}},
         "s2:1: a shard of another run than s1 (the seed differs)"},
        {"another_split",
         {{"s1", shard_file({1, 2})}, {"t2", shard_file({2, 3})}},
         "t2:1: a shard of another run than s1 (the number of shards differs)"},
        {"twice",
         {{"a", shard_file({1, 2})}, {"b", shard_file({1, 2})}},
         "b:1: shard 1/2 is already in a"},
        {"one_missing",
         {{"s2", shard_file({2, 3})}, {"s1", shard_file({1, 3})}},
         "--merge: shard 3 of 3 is missing"},
        {"all_missing_named_at_once",
         {{"s5", shard_file({5, 9})}, {"s1", shard_file({1, 9})}, {"s8", shard_file({8, 9})}},
         "--merge: shards 2-4, 6, 7 and 9 of 9 are missing"},
        {"another_engine",
         {{"here", shard_file({1, 2})}, {"there", shard_file({2, 2}, nullptr, 5, "ffff")}},
         "there:1: played by an engine that computes otherwise than the one of here (fingerprint "
         "ffff, build of ffff; against 00000000000000f1, build of 00000000000000f1): play every "
         "shard with the same build on alike machines"},
        // As a shard played before a change of the engine.
        {"another_engine_of_the_same_build",
         {{"here", shard_file({1, 2})}, {"older", same_build_other_engine(shard_file({2, 2}))}},
         "older:1: played by an engine that computes otherwise than the one of here (fingerprint "
         "ffff, build of 00000000000000f1; against 00000000000000f1, build of 00000000000000f1): "
         "the builds have the same name, so one of the programs is older or was compiled "
         "otherwise: play every shard with the same program"},
        // Even with the same fingerprint (a shard of version 1 could have one by chance).
        {"an_older_engine_version",
         {{"here", shard_file({1, 2})}, {"older", of_engine_version_1(shard_file({2, 2}))}},
         "older:1: played by engine version 1, the one of here by version 2: they play other "
         "matches from the same seed; play every shard with the same program"},
        {"gzip_without_its_trailer",
         {{"s1", shard_file({1, 2})},
          {"s2.gz", gzipped(shard_file({2, 2})).substr(0, gzipped(shard_file({2, 2})).size() - 8)}},
         "s2.gz: cut short: the compressed data ends before its trailer"},
        {"gzip_broken",
         {{"s1", shard_file({1, 2})}, {"s2.gz", "\x1f\x8b broken"}},
         "s2.gz: broken compressed data"},
        {"truncated",
         {{"s1", shard_file({1, 2})}, {"s2", shard_file({2, 2}).substr(0, 200)}},
         "s2:"},
        {"a_name_longer_than_the_game_gives",
         {{"s1", renamed(shard_file({}), std::string(5000, 'a'))}},
         "s1:1: a robot's name is longer than 20 characters"},
        {"a_name_of_21_characters",
         {{"s1", renamed(shard_file({}), std::string(21, 'a') + "~2")}},
         "s1:1: a robot's name is longer than 20 characters"},
    };
    for (const Case& c : cases) {
        Shards shards(c.files);
        try {
            merge_results(shards.sources);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const MergeFailed& e) {
            // The expected text may be any part of the message, so a case can give just its
            // beginning, as "s2:" does.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

// Twenty characters, each a byte that was not UTF-8 and is written as U+FFFD, and a league's
// number that tells two programs of one name apart: a name the game gives.
TEST(Merge, TakesEveryNameTheGameGives) {
    // Each character takes three bytes, so the name has 60 bytes but 20 characters: the limit has
    // to count characters, and leave out the ~12.
    std::string name;
    for (int i = 0; i < 20; ++i)
        name += "\xef\xbf\xbd";
    Shards shards({{"s1", renamed(shard_file({}), name + "~12")}});
    EXPECT_EQ(merge_results(shards.sources).header.robots[0].name, name + "~12");
}

// One merge names every shard to play again: the missing ones as soon as every header is read,
// before any shard is read in full, then each broken one, and the list of both for a script.
TEST(Merge, NamesEveryMissingAndBrokenShardAtOnce) {
    const std::string three = shard_file({3, 4});
    // The header line stays whole, so shard 3 counts as present and fails only when its first
    // match is read.
    const std::string cut = three.substr(0, three.find('\n') + 40);  // the header and a piece
    Shards shards({{"s1", shard_file({1, 4})},
                   {"s3", cut},
                   {"s4", shard_file({4, 4})},
                   {"s5", shard_file({1, 4}, nullptr, 6)}});
    std::vector<std::string> faults;
    // Stays 0 if no missing shard is ever reported; otherwise it holds the matches read by then
    // plus one, so 1 means that none had been read.
    std::uint64_t matches_read_when_missing_said = 0;
    std::uint64_t matches = 0;
    try {
        // The callbacks take the header, each match and each fault. Faults are handed over as they
        // are found, and the exception comes at the end.
        merge_shards(
            shards.sources, [](const RunHeader&, const std::string&) {},
            [&](const MatchRecord&, const std::string&) { ++matches; },
            [&](const std::string& fault) {
                if (fault.find("missing") != std::string::npos)
                    matches_read_when_missing_said = matches + 1;
                faults.push_back(fault);
            });
        ADD_FAILURE() << "accepted";
    } catch (const MergeFailed& failed) {
        // Shard 2 is missing and shard 3 broken. The file s5 is left out, as it belongs to another
        // run and shard 1 of this one is already there.
        EXPECT_EQ(failed.again_text(), "--merge: shards to play again: 2,3 of 4");
    }
    // An assertion rather than an expectation, because the lines below index into the vector.
    ASSERT_EQ(faults.size(), 3u) << testing::PrintToString(faults);
    EXPECT_EQ(faults[0], "s5:1: a shard of another run than s1 (the seed differs)");
    EXPECT_EQ(faults[1], "--merge: shard 2 of 4 is missing");
    EXPECT_EQ(faults[2].rfind("s3:", 0), 0u) << faults[2];
    EXPECT_EQ(matches_read_when_missing_said, 1u) << "said before any match was read";
}

// Shortens calls to the command's own run_merge, which takes a MergeCommand and the output
// streams. What goes to the results stream is dropped.
int run_merge(const std::vector<std::string>& files, std::istream& in, Console& console,
              std::ostream& errors, const std::optional<std::string>& page = std::nullopt) {
    std::ostringstream results;
    return run_merge(MergeCommand{files, page, std::nullopt}, in,
                     {console, results, nullptr, errors});
}

TEST(Merge, ReportsOnTheConsoleOrFailsWithStatusOne) {
    fake::TempDir dir;
    const std::string s1 = dir.write("s1.jsonl", shard_file({1, 2}));
    const std::string s2 = dir.write("s2.jsonl", shard_file({2, 2}));
    fake::World w;
    std::ostringstream errors;
    EXPECT_EQ(run_merge({s2, s1}, std::cin, w.console, errors), 0);
    EXPECT_EQ(errors.str(), "");
    EXPECT_NE(w.console.text().find("Statistics of 10 matches, seed 5"), std::string::npos);
    EXPECT_EQ(w.console.text().find("\nVarkonix v2.00\n\n"), 0u);
    const std::string s2_text = shard_file({2, 2});
    const std::string cut =
        dir.write("cut.jsonl", s2_text.substr(0, s2_text.rfind('\n', s2_text.size() - 2) + 1));
    fake::World w2;
    EXPECT_EQ(run_merge({s1, cut}, std::cin, w2.console, errors), 1);
    EXPECT_EQ(errors.str(), "varkonix: " + cut +
                                ":6: cut short: the end line is missing after 5 of 5 matches\n"
                                "varkonix: --merge: shards to play again: 2 of 2\n");
    // A failed merge prints no partial report: the console stays empty.
    EXPECT_EQ(w2.console.text(), "");
    std::ostringstream missing;
    EXPECT_EQ(run_merge({dir.path() + "/none.jsonl"}, std::cin, w2.console, missing), 1);
    EXPECT_NE(missing.str().find("cannot read"), std::string::npos);
    // A file that cannot be read is said at once, and the merge names its shard with the others.
    std::ostringstream unreadable;
    // The unreadable file cannot tell which shard it held. Its number follows from s1, whose
    // header says 1 of 2.
    EXPECT_EQ(run_merge({s1, dir.path() + "/s2.gone"}, std::cin, w2.console, unreadable), 1);
    EXPECT_EQ(unreadable.str(), "varkonix: cannot read " + dir.path() +
                                    "/s2.gone: No such file or directory\n"
                                    "varkonix: --merge: shard 2 of 2 is missing\n"
                                    "varkonix: --merge: shards to play again: 2 of 2\n");
}

// Gives an empty string for a file that cannot be opened, so a page that was not written fails the
// search for its title.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The page comes beside the report, which stays as it was; a page that would overwrite a
// results file is refused before anything is read.
TEST(Merge, WritesThePageBesideTheReportButNeverOverAResultsFile) {
    fake::TempDir dir;
    const std::string s1 = dir.write("s1.jsonl", shard_file({1, 2}));
    const std::string s2 = dir.write("s2.jsonl", shard_file({2, 2}));
    fake::World plain;
    fake::World paged;
    std::ostringstream errors;
    ASSERT_EQ(run_merge({s1, s2}, std::cin, plain.console, errors), 0);
    // Asserted like the plain run, since the comparison of the two consoles means nothing unless
    // both merges succeeded.
    ASSERT_EQ(run_merge({s1, s2}, std::cin, paged.console, errors, dir.path() + "/r.html"), 0);
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(paged.console.text(), plain.console.text());
    EXPECT_NE(file_text(dir.path() + "/r.html").find("Statistics of 10 matches, seed 5"),
              std::string::npos);
    const std::string before = file_text(s1);
    fake::World refused;
    // The extra "/./" spells the path differently from s1, so comparing the two as strings would
    // miss that they are the same file. Status 64 marks a wrong command line, as opposed to 1 for
    // a failed merge.
    EXPECT_EQ(run_merge({s1, s2}, std::cin, refused.console, errors, dir.path() + "/./s1.jsonl"),
              64);
    EXPECT_EQ(errors.str(), "varkonix: --report-html " + dir.path() +
                                "/./s1.jsonl would overwrite the results file " + s1 +
                                "; try varkonix --help\n");
    // The file's contents are compared as well, because opening it for writing would already have
    // emptied it.
    EXPECT_EQ(file_text(s1), before);
    EXPECT_EQ(refused.console.text(), "");
}

}  // namespace
}  // namespace vx
