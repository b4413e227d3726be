// Replays of chosen matches of a series: each is the replay that the match alone gives, byte for
// byte, and the choice picks exactly the matches it names.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "fakes/temp_dir.h"
#include "replay/gzip.h"

namespace vx {
namespace {

// Runs the built program through the shell and compares the replay files it leaves with those of a
// second run that plays one match alone. The tests put their output in a temporary folder, list it
// with files_in to see which matches were chosen, and unpack replays with replay_text before
// comparing them. The second run repeats the seed and the series options of the first, because a
// match number names the same match only within the same series. The last two tests cover
// refusals, told apart by exit status.
const std::string binary = VARKONIX_BINARY;

// Both strings reach the shell unquoted, which lets a caller end its arguments with a redirection
// such as </dev/null. Standard error is merged into the output so that tests can search it for
// messages, and timeout turns a hung run into a failing status.
fake::CommandResult run_in(const std::string& folder, const std::string& arguments) {
    return fake::run_command("cd " + folder + " && timeout 120 " + binary + " " + arguments +
                             " 2>&1");
}

// Comparing the unpacked text keeps differences in the gzip wrapping out of the result.
std::string replay_text(const std::string& path) {
    return gunzip(fake::file_text(path));
}

// A set, because directory iteration has no fixed order.
std::set<std::string> files_in(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(Replays, EveryKthMatchOfABatchIsTheReplayOfThatMatchAlone) {
    fake::TempDir dir;
    const std::string folder = dir.path() + "/replays";
    const fake::CommandResult batch =
        run_in(VARKONIX_EXAMPLES, "--batch --seed 7 --matches 30 --replays " + folder +
                                      " --replays-of every:10 tournament.cfg");
    ASSERT_EQ(batch.status, 0) << batch.output;
    // The whole set is compared, so a replay too many fails as surely as one missing.
    EXPECT_EQ(files_in(folder),
              (std::set<std::string>{"match10.vxr", "match20.vxr", "match30.vxr"}));
    const std::string alone = dir.path() + "/alone.vxr";
    ASSERT_EQ(run_in(VARKONIX_EXAMPLES,
                     "--full-speed --seed 7 --matches 30 --max-ticks 100000 --match 20 "
                     "--replay " +
                         alone + " tournament.cfg </dev/null")
                  .status,
              0);
    // EXPECT_TRUE on the comparison keeps a failure from printing both replays in full.
    EXPECT_TRUE(replay_text(folder + "/match20.vxr") == replay_text(alone));
}

// The matches a robot of a league lost are those its results file says it lost.
TEST(Replays, TheMatchesARobotLostInALeague) {
    fake::TempDir dir;
    const std::string cycle = std::string(VARKONIX_FIXTURES) + "/league/cycle";
    const std::string folder = dir.path() + "/lost";
    const std::string results = dir.path() + "/r.jsonl";
    const fake::CommandResult league =
        run_in(cycle, "--league --seed 5 --pool . --rounds 2 --results " + results + " --replays " +
                          folder + " --replays-of lost:Sniper zero.cfg");
    ASSERT_EQ(league.status, 0) << league.output;
    std::istringstream lines(fake::file_text(results));
    std::string line;
    std::getline(lines, line);
    const nlohmann::json header = nlohmann::json::parse(line);
    // The field entries of match lines are positions in this list, counted from 0; -1 stands for
    // not found.
    int sniper = -1;
    for (std::size_t r = 0; r < header["robots"].size(); ++r)
        if (header["robots"][r]["name"] == "Sniper") sniper = static_cast<int>(r);
    ASSERT_GE(sniper, 0);
    std::set<std::string> lost;
    while (std::getline(lines, line)) {
        const nlohmann::json match = nlohmann::json::parse(line);
        if (match["type"] != "match") continue;
        const auto& field = match["field"];
        for (std::size_t s = 0; s < field.size(); ++s) {
            // Seats count from 0 here but from 1 in winner: a Sniper at s = 0 has lost unless
            // winner is 1. A winner of 0 equals no seat, so such a match counts as lost too.
            if (field[s] == sniper && match["winner"] != static_cast<int>(s + 1))
                lost.insert("match" + std::to_string(match["match"].get<int>()) + ".vxr");
        }
    }
    // An empty set would make the dereference of begin() below invalid.
    ASSERT_FALSE(lost.empty());
    EXPECT_EQ(files_in(folder), lost);
    const std::string first = *lost.begin();
    // Takes away the 5 characters of "match" and the 4 of ".vxr": "match12.vxr" has 11, so 2 are
    // left, "12".
    const std::string k = first.substr(5, first.size() - 9);
    const std::string alone = dir.path() + "/alone.vxr";
    ASSERT_EQ(run_in(cycle, "--league --seed 5 --pool . --rounds 2 --match " + k + " --replay " +
                                alone + " zero.cfg </dev/null")
                  .status,
              0);
    EXPECT_TRUE(replay_text(folder + "/" + first) == replay_text(alone));
}

// A replay's name that leads to a robot file of the run (a link) is not written over.
TEST(Replays, AReplayNeverOverwritesARobotFile) {
    fake::TempDir dir;
    for (const char* file : {"duel.cfg", "Sniper.VX", "Rammer.VX"})
        dir.write(file, fake::file_text(std::string(VARKONIX_EXAMPLES) + "/" + file));
    const std::string folder = dir.path() + "/replays";
    std::filesystem::create_directory(folder);
    // The link bears the name that the replay of match 2 would take, and every:1 chooses that
    // match.
    std::filesystem::create_symlink(dir.path() + "/Sniper.VX", folder + "/match2.vxr");
    const std::string before = fake::file_text(dir.path() + "/Sniper.VX");
    const fake::CommandResult r = run_in(dir.path(), "--batch --seed 7 --matches 2 --replays " +
                                                         folder + " --replays-of every:1 duel.cfg");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("would overwrite the robot file"), std::string::npos) << r.output;
    EXPECT_EQ(fake::file_text(dir.path() + "/Sniper.VX"), before);
}

TEST(Replays, TheChoiceAndTheFolderGoTogether) {
    // In turn: a folder without a choice, a choice without a folder, a step of zero, an unknown
    // choice, and both options without a batch.
    for (const char* arguments :
         {"--batch --replays d duel.cfg", "--batch --replays-of every:2 duel.cfg",
          "--batch --replays d --replays-of every:0 duel.cfg",
          "--batch --replays d --replays-of some duel.cfg",
          "--replays d --replays-of every:1 duel.cfg"}) {
        const fake::CommandResult r = run_in(VARKONIX_EXAMPLES, arguments);
        EXPECT_EQ(r.status, 64) << arguments << "\n" << r.output;
    }
}

}  // namespace
}  // namespace vx
