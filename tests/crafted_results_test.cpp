// Results files made by hand to break the merge and the resume: each is refused with a message
// that names its file and line, before anything is computed from what it claims.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

// Has to be an absolute path, since run changes folder before starting it.
const std::string binary = VARKONIX_BINARY;
const std::string cycle = std::string(VARKONIX_FIXTURES) + "/league/cycle";

fake::CommandResult run(const std::string& arguments) {
    // The words go through a shell unquoted, so paths in them must hold no spaces. A run that
    // hangs is ended after 60 seconds with a status that is neither 0 nor 1, and so fails its
    // test. Error output is joined in, because the messages are looked for in one text.
    return fake::run_command("cd " + cycle + " && timeout 60 " + binary + " " + arguments +
                             " 2>&1");
}

// The file's lines, its header changed by `edit`.
std::string with_header(const std::string& text, void (*edit)(nlohmann::json&)) {
    // The text needs a newline: without one, the second substr would throw. From that newline on,
    // the matches are kept byte for byte. The header is written back on one line, so the line
    // numbers stay as they were, though its keys may change order.
    const std::size_t end = text.find('\n');
    nlohmann::json header = nlohmann::json::parse(text.substr(0, end));
    edit(header);
    return header.dump() + text.substr(end);
}

struct Crafted {
    const char* what;
    const char* series;  // the run whose results are edited
    void (*edit)(nlohmann::json&);
    // Starts with the line number, because the test joins it directly to the file's path.
    const char* message;
};

// Each edit spoils one rule of a plan that was sound when played. A count of 99999 stays within
// the limit of 100000, so it gets past the size check and is refused for not fitting the plan.
const Crafted crafted[] = {
    {"a league of 10^18 melee rounds", "--league --pool . --rounds 2 zero.cfg",
     [](nlohmann::json& h) { h["league"]["melee_rounds"] = 1000000000000000000ULL; },
     ":1: the league's plan has more than 100000 rounds"},
    {"a league of 10^9 duel rounds", "--league --pool . --rounds 2 zero.cfg",
     [](nlohmann::json& h) { h["league"]["duel_rounds"] = 1000000000; },
     ":1: the league's plan has more than 100000 rounds"},
    {"a league whose count is not its plan's", "--league --pool . --rounds 2 zero.cfg",
     [](nlohmann::json& h) { h["league"]["melee_rounds"] = 99999; },
     ":1: the league's plan has a match count that does not fit its plan"},
    {"a league's field of 1", "--league --pool . --rounds 2 zero.cfg",
     [](nlohmann::json& h) { h["league"]["field"] = 1; }, ":1: a league's field is 2 to 6 robots"},
    {"a comparison of no format",
     "--compare Sniper.VX ../Pacifist.VX --max-matches 1200 rivals.cfg",
     [](nlohmann::json& h) {
         h["compare"]["melees"] = false;
         h["compare"]["duels"] = false;
     },
     ":1: the comparison's plan has neither melees nor duels"},
};

TEST(CraftedResults, APlanThatMakesNoSeriesIsRefusedBeforeItIsUsed) {
    fake::TempDir dir;
    for (const Crafted& c : crafted) {
        const std::string file = dir.path() + "/played.jsonl";
        const fake::CommandResult played =
            run("--seed 5 --results " + file + " " + std::string(c.series));
        // The series must really have been played, or there would be no header to edit.
        ASSERT_EQ(played.status, 0) << c.what << "\n" << played.output;
        const std::string edited =
            dir.write("edited.jsonl", with_header(fake::file_text(file), c.edit));
        const fake::CommandResult merged = run("--merge " + edited);
        EXPECT_EQ(merged.status, 1) << c.what << "\n" << merged.output;
        EXPECT_NE(merged.output.find("varkonix: " + edited + std::string(c.message)),
                  std::string::npos)
            << c.what << "\n"
            << merged.output;
    }
}

// Every shard carrying the same crafted plan: the first header ends the merge, before any shard's
// matches are taken by a series that could not be made.
TEST(CraftedResults, ShardsOfACraftedPlanAreRefusedByTheFirst) {
    fake::TempDir dir;
    std::string files;
    for (const char* k : {"1", "2"}) {
        const std::string file = dir.path() + "/" + k + ".jsonl";
        ASSERT_EQ(run("--seed 5 --league --pool . --rounds 2 --shard " + std::string(k) +
                      "/2 --results " + file + " zero.cfg")
                      .status,
                  0);
        // Written under the shard's own name, so the path in file now leads to the crafted text.
        dir.write(std::string(k) + ".jsonl",
                  with_header(fake::file_text(file), [](nlohmann::json& h) {
                      h["league"]["melee_rounds"] = 1000000000000000000ULL;
                  }));
        // The space in front separates the paths from each other and from --merge.
        files += " " + file;
    }
    const fake::CommandResult merged = run("--merge" + files);
    EXPECT_EQ(merged.status, 1) << merged.output;
    EXPECT_NE(merged.output.find(":1: the league's plan has more than 100000 rounds"),
              std::string::npos)
        << merged.output;
}

// A match of shard 2 whose field its seed does not give is named by that shard and its line.
TEST(CraftedResults, AMatchOfAnotherFieldIsNamedByItsFileAndLine) {
    fake::TempDir dir;
    const std::string league = "--seed 5 --league --pool . --rounds 2 --shard ";
    std::vector<std::string> shards;
    for (const char* k : {"1", "2"}) {
        shards.push_back(dir.path() + "/" + k + ".jsonl");
        ASSERT_EQ(run(league + k + "/2 --results " + shards.back() + " zero.cfg").status, 0);
    }
    std::string text = fake::file_text(shards[1]);
    // The seats of the second match line, swapped.
    std::size_t at = text.find('\n', text.find('\n') + 1) + 1;
    const std::size_t end = text.find('\n', at);
    nlohmann::json line = nlohmann::json::parse(text.substr(at, end - at));
    // The robots stay the same and only two seats change places, so the order alone differs from
    // what the seed gives.
    std::swap(line["field"][0], line["field"][1]);
    // The newline at end is not replaced, so the lines after this one keep their numbers.
    text.replace(at, end - at, line.dump());
    dir.write("2.jsonl", text);
    const fake::CommandResult merged = run("--merge " + shards[0] + " " + shards[1]);
    EXPECT_EQ(merged.status, 1) << merged.output;
    EXPECT_NE(merged.output.find("varkonix: " + shards[1] +
                                 ":3: match 4 has a field that the "
                                 "league's seed does not give"),
              std::string::npos)
        << merged.output;
}

TEST(CraftedResults, AFirstLineLongerThanAnyResultsLineIsRefusedWithoutReadingItWhole) {
    fake::TempDir dir;
    // One line of 200000 bytes, about three times the limit. It is no JSON either, so the message
    // about its length shows that this check comes before parsing.
    const std::string file = dir.write("long.jsonl", std::string(200000, 'a') + "\n");
    const fake::CommandResult merged = run("--merge " + file);
    EXPECT_EQ(merged.status, 1) << merged.output;
    EXPECT_NE(merged.output.find(file + ":1: longer than 65536 bytes"), std::string::npos)
        << merged.output;
}

// Opening a FIFO to read what it keeps would wait for a writer for ever.
TEST(CraftedResults, ResumeRefusesAFifoAtOnce) {
    fake::TempDir dir;
    const std::string fifo = dir.path() + "/r.jsonl";
    // Nothing opens the other end. A program that opened it for reading would hang until the
    // timeout, and the status would not be 1.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A league, a comparison and a batch can each be resumed, so the check is tried on all three.
    for (const char* series :
         {"--league --pool . --rounds 2", "--compare Sniper.VX ../Pacifist.VX", "--batch"}) {
        const fake::CommandResult resumed =
            run("--seed 5 --resume --results " + fifo + " " + std::string(series) + " zero.cfg");
        EXPECT_EQ(resumed.status, 1) << series << "\n" << resumed.output;
        EXPECT_NE(resumed.output.find("cannot go on with " + fifo + ": not a regular file"),
                  std::string::npos)
            << series << "\n"
            << resumed.output;
    }
}

}  // namespace
}  // namespace vx
