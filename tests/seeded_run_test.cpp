// Whole runs of build/varkonix with a chosen seed: the same seed gives the same battle whatever
// is shown, however fast, and whatever keys end earlier matches.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

// Three robots whose fights depend on where they start and on their coin tosses; four matches.
const std::string battle = "-TN\n-Q\n-R4\nGunner\nWanderer\nGunner\n";
const std::string text_battle = "-GN\n" + battle;

struct Played {
    int status = -1;
    std::string out;
    std::string errors;
};

// Runs the robots of tests/fixtures/seeded on `config` with `arguments` before the
// configuration name; `keys` are typed on standard input.
Played play(const std::string& arguments, const std::string& config, const std::string& keys = "",
            const std::string& environment = "") {
    fake::TempDir dir;
    const std::string cfg = dir.write("battle.cfg", config);
    const std::string errors = dir.path() + "/errors";
    const fake::CommandResult r = fake::run_command(
        "cd " VARKONIX_FIXTURES "/seeded && printf '" + keys + "' | " + environment +
        " timeout 120 " VARKONIX_BINARY " " + arguments + " " + cfg + " 2>" + errors);
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    return {r.status, r.output, text.str()};
}

// Every line naming a match's winner, or nobody, in order; the run's last lines included.
std::vector<std::string> outcomes(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("The winner is ") || line == "Nobody wins!") lines.push_back(line);
    }
    return lines;
}

TEST(SeededRun, OneSeedGivesTheSameRunByteForByteAndAnotherSeedAnother) {
    const Played first = play("--seed 11", text_battle);
    ASSERT_EQ(first.status, 0) << first.out << first.errors;
    EXPECT_EQ(outcomes(first.out).size(), 6u) << first.out;
    EXPECT_EQ(play("--seed 11", text_battle).out, first.out);
    EXPECT_NE(play("--seed 12", text_battle).out, first.out);
    // The seed is named after the closing banner.
    EXPECT_TRUE(first.out.ends_with("Varkonix v2.00\n\n"));
    EXPECT_EQ(first.errors, "varkonix: seed 11\n");
}

TEST(SeededRun, ARunWithoutAChosenSeedNamesTheOneItTook) {
    const Played run = play("", text_battle);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string seed = run.errors.substr(0, run.errors.size() - 1).substr(15);
    EXPECT_EQ(run.errors, "varkonix: seed " + seed + "\n");
    EXPECT_EQ(play("--seed " + seed, text_battle).out, run.out);
}

TEST(SeededRun, NoSeedIsNamedWithoutAMatch) {
    const Played none = play("--seed 4", text_battle + "-R0\n");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.errors, "");
    const Played failed = play("--seed 4", "Gunner\n");  // too few robots
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.errors, "");
}

struct DisplayCase {
    const char* what;
    std::string config;
    const char* environment;
    bool same_text;  // the whole standard output, not only the outcomes, is the same
};

// Pacing changes only time; the status interval only how often the rows are shown; the
// graphics window (in SDL's invisible driver) nothing of the battle.
TEST(SeededRun, WhatIsShownAndThePaceChangeNothingOfTheBattle) {
    const DisplayCase cases[] = {
        {"pace every tick", "-N1\n" + text_battle, "", true},
        {"pace a hundredth every 60 ticks", "-D1\n-N60\n" + text_battle, "", true},
        {"status rows every 3 ticks", "-S3\n" + text_battle, "", false},
        {"graphics", battle, "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy", false},
        {"graphics with bars", "-A\n-M1\n" + battle,
         "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy", false},
    };
    const Played base = play("--seed 21", text_battle);
    ASSERT_EQ(base.status, 0);
    for (const DisplayCase& c : cases) {
        const Played run = play("--seed 21", c.config, "", c.environment);
        EXPECT_EQ(run.status, 0) << c.what << run.errors;
        EXPECT_EQ(outcomes(run.out), outcomes(base.out)) << c.what;
        if (c.same_text) {
            EXPECT_EQ(run.out, base.out) << c.what;
        }
    }
}

// N on the first tick ends match 1 at once (nobody wins it); the matches after it are fought
// exactly as in the run without the key.
TEST(SeededRun, AKeyThatEndsAMatchDoesNotChangeTheNextOnes) {
    const std::vector<std::string> all = outcomes(play("--seed 31", text_battle).out);
    const std::vector<std::string> cut = outcomes(play("--seed 31", text_battle, "n").out);
    ASSERT_EQ(all.size(), 6u);
    ASSERT_EQ(cut.size(), 5u);
    EXPECT_EQ(std::vector(cut.begin(), cut.begin() + 3),
              std::vector(all.begin() + 1, all.begin() + 4));
}

// Match k's part of the standard output: its header, its status rows and its outcome.
std::string match_block(const std::string& out, int k) {
    const std::size_t from = out.find("\n\nMatch #" + std::to_string(k) + "\n");
    if (from == std::string::npos) return "";
    std::size_t to = std::min(out.find("The winner is ", from), out.find("Nobody wins!", from));
    if (to == std::string::npos) return "";
    return out.substr(from, out.find('\n', to) - from);
}

struct AloneCase {
    int match;
    const char* environment;
};

// Status rows every 7 ticks, so that a match played alone shows them at the whole run's ticks
// only when it starts from the rhythm the earlier matches leave.
TEST(SeededRun, AMatchPlayedAloneIsTheWholeRunsMatch) {
    const std::string config = "-S7\n" + text_battle;
    const Played whole = play("--seed 21", config);
    ASSERT_EQ(whole.status, 0);
    const std::vector<std::string> whole_outcomes = outcomes(whole.out);
    const AloneCase cases[] = {{1, ""}, {3, ""}, {4, ""}, {2, "graphics"}};
    for (const AloneCase& c : cases) {
        const bool graphics = std::string(c.environment) == "graphics";
        const std::string arguments = "--seed 21 --match " + std::to_string(c.match);
        const Played alone = graphics ? play(arguments, "-S7\n" + battle, "",
                                             "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy")
                                      : play(arguments, config);
        ASSERT_EQ(alone.status, 0) << c.match << alone.errors;
        EXPECT_EQ(alone.errors, "varkonix: seed 21\n");
        // Reported as a run of that one match: its outcome once, no wins table.
        EXPECT_EQ(outcomes(alone.out), std::vector{whole_outcomes[c.match - 1]}) << c.match;
        EXPECT_EQ(alone.out.find("made"), std::string::npos) << c.match;
        if (!graphics) {
            const std::string block = match_block(whole.out, c.match);
            ASSERT_NE(block, "");
            EXPECT_EQ(match_block(alone.out, c.match), block) << c.match;
            EXPECT_EQ(alone.out.find("Match #", alone.out.find("Match #") + 1), std::string::npos);
        }
    }
}

TEST(SeededRun, AMatchBeyondTheRunIsAUsageError) {
    for (const char* arguments : {"--match 5", "--match 0", "--match x"}) {
        const Played run = play(arguments, text_battle);
        EXPECT_EQ(run.status, 64) << arguments;
        EXPECT_TRUE(run.errors.ends_with("; try varkonix --help\n")) << run.errors;
        EXPECT_EQ(run.out.find("Match #"), std::string::npos) << arguments;
    }
    EXPECT_EQ(play("--match 1", text_battle + "-R0\n").status, 64);
}

}  // namespace
}  // namespace vx
