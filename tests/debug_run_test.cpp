// End-to-end runs of build/varkonix with --check and --trace on fixture files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "fakes/temp_dir.h"

namespace vx {
namespace {

// Standard output and standard error apart: the run's words, and what is said about them.
struct Outcome {
    // The exit status of the program, or that of timeout if it had to end the run.
    int status;
    std::string out;
    std::string err;
};

Outcome run_in(const std::string& fixture, const std::string& arguments) {
    // Has to last until the error text has been read back at the end of the function.
    fake::TempDir scratch;
    const std::string err_file = scratch.path() + "/err";
    // The program starts in the fixture's folder, so relative names in the arguments are looked up
    // there, and files a test makes itself need full paths. Input comes from /dev/null, so a run
    // can't wait for a key.
    const fake::CommandResult r =
        fake::run_command("cd " VARKONIX_FIXTURES "/" + fixture + " && timeout 60 " +
                          VARKONIX_BINARY + " " + arguments + " </dev/null 2>" + err_file);
    std::ifstream err(err_file);
    std::stringstream text;
    text << err.rdbuf();
    return {r.status, r.output, text.str()};
}

// A file that can't be opened reads as empty text instead of raising an error, so tests that
// compare two files also check that a known heading is there.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CheckRun, WarnsWithoutPlayingAndExitsZeroWhenEverythingCompiles) {
    const Outcome r = run_in("check", "--check check.cfg");
    EXPECT_EQ(r.status, 0);
    // The check's findings go to standard error; an empty standard output shows that no match was
    // played.
    EXPECT_EQ(r.out, "");
    // The program two robots share is checked once.
    EXPECT_EQ(r.err,
              "check.cfg:3:1: warning: \"-R3 \" has a space after its value, so it reads as 0\n"
              "check.cfg:4:1: warning: \"-X\" matches no option and is ignored\n"
              "Sloppy.VX:2:6: warning: MOVE 200: a speed is 0..100\n"
              "Sloppy.VX:4:1: warning: no path of the program reaches this line\n");
}

TEST(CheckRun, AnErrorIsPlacedInItsFileAndGivesStatusOne) {
    const Outcome r = run_in("check", "--check broken.cfg");
    // One error is enough for status 1, while the warnings of the test above leave it at 0.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Every robot is checked, also those after the one the game would stop at.
    EXPECT_EQ(r.err,
              "Sloppy.VX:2:6: warning: MOVE 200: a speed is 0..100\n"
              "Sloppy.VX:4:1: warning: no path of the program reaches this line\n"
              "Broken.VX:2:1: error: \"IF X<5\" has conditions but no action after them\n");
}

// Robot files are told from configurations by their extension, .VX in any case; each file named
// is checked once, and a file that cannot be read is an error of the file, at no line. A folder
// stands for its robot files and configurations, in the order of their names.
TEST(CheckRun, TakesRobotFilesAndConfigurationsTogether) {
    fake::TempDir dir;
    // The first robot line names a, which is the a.vx also given by itself, so its findings must
    // appear once. Gone has no file, and Sniper.VX gets a second .VX added.
    dir.write("b.cfg", "a\nGone\nSniper.VX\n");
    // One fault per line: a number with a semicolon, a doubled space, and a condition after its
    // action.
    dir.write("a.vx", "MOVE 50;\nMOVE  5\nFIRE IF ENEMY\n");
    // Neither a robot file nor a configuration, so the check of the whole folder has to pass over
    // it.
    dir.write("notes.txt", "not checked\n");
    // Builds the expected text for both ways of naming the files: the prefix is empty when they
    // are given by name and "./" when the folder is given. The folder inside the messages is the
    // full path either way.
    const auto said = [&dir](const std::string& folder) {
        return folder + "a.vx:1:6: warning: \"50;\" is not a number and reads as 0: the game " +
               "runs MOVE 0\n" + folder +
               "a.vx:2:6: error: two spaces in a row after \"MOVE\": words are separated by "
               "exactly one space\n" +
               folder +
               "a.vx:3:6: warning: \"IF ENEMY\" after the action is never read, so FIRE runs "
               "every time: conditions go before the action (IF ENEMY FIRE)\n" +
               folder + "b.cfg:2:1: error: robot file Gone.VX not found: no such file in " +
               dir.path() + "\n" + folder +
               "b.cfg:3:1: error: robot file Sniper.VX.VX not found: no such file in " +
               dir.path() + " (a robot line names the robot without .VX: Sniper)\n";
    };
    const fake::CommandResult r = fake::run_command(
        "cd " + dir.path() + " && " VARKONIX_BINARY " --check a.vx b.cfg missing.vx 2>&1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, said("") + "missing.vx: error: cannot read: No such file or directory\n");
    const fake::CommandResult folder =
        fake::run_command("cd " + dir.path() + " && " VARKONIX_BINARY " --check . 2>&1");
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.output, said("./"));
    // Checks the status alone: a robot file without errors gives 0.
    const fake::CommandResult warned_only =
        fake::run_command("cd " VARKONIX_EXAMPLES " && " VARKONIX_BINARY " --check Sniper.VX");
    EXPECT_EQ(warned_only.status, 0);
}

TEST(CheckRun, NeedsAFileAndTakesNoOptionOfAMatch) {
    // The first has no file to check; the others add an option that belongs to playing. All are
    // usage errors, status 64.
    for (const char* arguments : {"--check", "--check --seed 5 x.cfg", "--check --match 1 x.cfg"}) {
        const fake::CommandResult r =
            fake::run_command(std::string(VARKONIX_BINARY " ") + arguments + " 2>/dev/null");
        EXPECT_EQ(r.status, 64) << arguments;
    }
}

// Robot files are looked for in the current folder, then beside the configuration.
TEST(CheckRun, RobotFilesAreFoundBesideTheConfigurationAndAMissingOneNamesBothFolders) {
    // Started one folder above the configuration, so its robots are not in the current folder and
    // must be found beside it.
    const Outcome found = run_in(".", "--seed 3 seeded/seeded.cfg");
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_NE(found.out.find("Robot #2:  (Wanderer.VX)"), std::string::npos) << found.out;
    EXPECT_NE(found.out.find("The winner is"), std::string::npos) << found.out;

    fake::TempDir dir;
    dir.write("lost.cfg", "-GN\n-TN\nNowhere\nNowhere\n");
    const Outcome r = run_in("check", dir.path() + "/lost.cfg");
    EXPECT_EQ(r.status, 1);
    // The game's own message goes to standard output, and the one that names the folders to
    // standard error.
    EXPECT_NE(r.out.find("Robot \"Nowhere.VX\" not found."), std::string::npos) << r.out;
    // The game gives the configuration's folder with symbolic links resolved, hence canonical,
    // which needs the folder to exist.
    EXPECT_EQ(r.err, "Nowhere.VX: error: no such file in " VARKONIX_FIXTURES "/check nor in " +
                         std::filesystem::canonical(dir.path()).string() + "\n");
}

// --check looks for robot files where the game does.
TEST(CheckRun, FindsRobotFilesBesideTheConfigurationAndNamesBothFoldersOfAMissingOne) {
    const Outcome found = run_in(".", "--check seeded/seeded.cfg");
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.err.find("not found"), std::string::npos) << found.err;

    fake::TempDir dir;
    dir.write("lost.cfg", "Nowhere\nNowhere\n");
    const Outcome r = run_in("check", "--check " + dir.path() + "/lost.cfg");
    EXPECT_EQ(r.status, 1);
    // Here the folder is made absolute and tidied as text, without following links, unlike in the
    // playing run above.
    const std::string missing =
        "robot file Nowhere.VX not found: no such file in " VARKONIX_FIXTURES "/check nor in " +
        std::filesystem::absolute(dir.path()).lexically_normal().string();
    // Both robot lines are reported, each at its own place, although they name the same missing
    // file.
    EXPECT_EQ(r.err, dir.path() + "/lost.cfg:1:1: error: " + missing + "\n" + dir.path() +
                         "/lost.cfg:2:1: error: " + missing + "\n");
}

TEST(TraceRun, TracesOneRobotAndChangesNothingElse) {
    fake::TempDir scratch;
    const std::string file = scratch.path() + "/trace";
    // Both runs use seed 7, so any difference in their output would come from tracing, for
    // instance from an extra random draw.
    const Outcome plain = run_in("duel", "--seed 7 duel.cfg");
    const Outcome traced =
        run_in("duel", "--seed 7 --trace sitter --trace-file " + file + " duel.cfg");
    EXPECT_EQ(traced.status, 0);
    EXPECT_EQ(traced.out, plain.out);
    EXPECT_EQ(traced.err, plain.err);
    // The robot was asked for as "sitter" and is written as Sitter, so case does not matter. The
    // 46 characters compared below are the heading with its newline, 9, and the 37 that open the
    // first statement.
    const std::string trace = read_file(file);
    // The trace names the match, then the sitter's first statement: the scan it makes.
    EXPECT_EQ(trace.substr(0, 46), "Match #1\n1 #1 Sitter L3 if enemy fire | ENEMY ") << trace;
}

TEST(TraceRun, OneMatchOfARunTracesAsInTheWholeRun) {
    fake::TempDir scratch;
    const std::string all = scratch.path() + "/all";
    const std::string second = scratch.path() + "/second";
    run_in("trace", "--seed 5 --trace 1 --trace-file " + all + " three.cfg");
    run_in("trace", "--seed 5 --match 2 --trace 1 --trace-file " + second + " three.cfg");
    // Match 2 is cut out from its own heading up to the next one. Traced alone, it must give the
    // same text, so its course may not depend on match 1 having been played first.
    const std::string whole = read_file(all);
    const std::size_t from = whole.find("Match #2\n");
    const std::size_t to = whole.find("Match #3\n");
    ASSERT_NE(to, std::string::npos) << whole;
    EXPECT_EQ(read_file(second), whole.substr(from, to - from));
}

// Which matches and ticks a trace holds, and whether its lines name the match: in a run of
// several matches they do, "2:15 #1 Tracer ...".
TEST(TraceRun, LinesNameTheMatchInARunOfSeveralAndKeepToTheTicksAsked) {
    struct Seen {
        // Whether the lines begin with the match as well as the tick.
        bool numbered;
        std::set<int> matches;
        // 0 stands for no line seen, as ticks count from 1.
        int first_tick;
        int last_tick;
    };
    // Lines are numbered by how many matches the run has, not by how many are traced: --match 2 of
    // three is numbered, --matches 1 is not. Ticks 0-5 start at 1, and 41-90 lie past the last
    // tick of 40, which leaves an empty trace but still a successful run.
    const struct {
        const char* folder;
        const char* args;
        Seen seen;
    } cases[] = {
        {"trace", "--max-ticks 40 --match 2 three.cfg", {true, {2}, 1, 40}},
        {"trace", "--max-ticks 40 --trace-ticks 10-20 three.cfg", {true, {1, 2, 3}, 10, 20}},
        {"trace", "--max-ticks 40 --matches 1 --trace-ticks 7-7 three.cfg", {false, {1}, 7, 7}},
        {"trace",
         "--max-ticks 40 --batch --matches 2 --trace-ticks 0-5 three.cfg",
         {true, {1, 2}, 1, 5}},
        {"trace", "--max-ticks 40 --batch --matches 1 three.cfg", {false, {1}, 1, 40}},
        {"trace", "--max-ticks 40 --trace-ticks 41-90 three.cfg", {true, {}, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        fake::TempDir scratch;
        const std::string file = scratch.path() + "/trace";
        const Outcome r =
            run_in(c.folder, std::string("--seed 3 --trace 1 --trace-file ") + file + " " + c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        Seen seen{false, {}, 0, 0};
        int match = 0;
        std::istringstream lines(read_file(file));
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("Match #")) {
                // The heading sets the match that the numbers on the following lines are compared
                // with.
                match = std::stoi(line.substr(7));
                continue;
            }
            // "2:15 #1 Tracer ..." or "15 #1 Tracer ...".
            std::size_t digits = 0;
            // stoi stops at the first character that is no digit and tells how many it read. For
            // "2:15 #1" that is 1, with a colon after it, so the 2 is the match; once "2:" is
            // erased, the second stoi gives tick 15.
            int tick = std::stoi(line, &digits);
            seen.numbered = line[digits] == ':';
            if (seen.numbered) {
                EXPECT_EQ(tick, match) << line;
                line.erase(0, digits + 1);
                tick = std::stoi(line, &digits);
            }
            ASSERT_EQ(line.substr(digits, 11), " #1 Tracer ") << line;
            seen.matches.insert(match);
            // Without this the minimum would stay at the 0 it starts from.
            if (seen.first_tick == 0) seen.first_tick = tick;
            seen.first_tick = std::min(seen.first_tick, tick);
            seen.last_tick = std::max(seen.last_tick, tick);
        }
        // An empty trace has no line to tell whether it is numbered, so seen.numbered would just
        // be its starting value.
        if (!c.seen.matches.empty()) {
            EXPECT_EQ(seen.numbered, c.seen.numbered);
        }
        EXPECT_EQ(seen.matches, c.seen.matches);
        EXPECT_EQ(seen.first_tick, c.seen.first_tick);
        EXPECT_EQ(seen.last_tick, c.seen.last_tick);
    }
}

// A batch traces its matches in order whatever its threads, as the ordinary run would; any match
// of it can be traced again afterwards in an ordinary run of as many matches.
TEST(TraceRun, ABatchTracesAsTheWholeRunAndEachOfItsMatchesAgain) {
    fake::TempDir scratch;
    const std::string ordinary = scratch.path() + "/ordinary";
    const std::string batch = scratch.path() + "/batch";
    const std::string again = scratch.path() + "/again";
    run_in("trace", "--seed 9 --max-ticks 5000 --trace 1 --trace-file " + ordinary + " three.cfg");
    // Four jobs for three matches, so they may finish in any order; the file must still equal the
    // ordinary run's, heading for heading.
    const Outcome r = run_in("trace",
                             "--seed 9 --max-ticks 5000 --batch --jobs 4 --matches 3 "
                             "--trace 1 --trace-file " +
                                 batch + " three.cfg");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    run_in("trace", "--seed 9 --max-ticks 5000 --matches 3 --match 3 --trace 1 --trace-file " +
                        again + " three.cfg");
    const std::string whole = read_file(ordinary);
    EXPECT_EQ(read_file(batch), whole);
    const std::size_t third = whole.find("Match #3\n");
    // Also guards the comparison above, which two empty files would pass.
    ASSERT_NE(third, std::string::npos) << whole;
    // The third match is the last, so its part runs to the end of the text.
    EXPECT_EQ(read_file(again), whole.substr(third));
}

TEST(TraceRun, ARobotNoneAnswersToIsAUsageError) {
    const Outcome r = run_in("duel", "--trace Nobody duel.cfg");
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err,
              "varkonix: --trace Nobody: no robot in duel.cfg has that number or name; try "
              "varkonix --help\n");
}

// Both robots of three.cfg are Tracers: the name alone cannot say which to follow.
TEST(TraceRun, ANameTwoRobotsShareIsAUsageErrorNamingBoth) {
    // The ordinary run and the batch must refuse the name with the same words.
    for (const char* flags : {"", "--batch "}) {
        const Outcome r = run_in("trace", std::string(flags) + "--trace tracer three.cfg");
        EXPECT_EQ(r.status, 64) << flags;
        EXPECT_EQ(r.err,
                  "varkonix: --trace tracer: robots #1 and #2 have that name; give the number of "
                  "the one to trace; try varkonix --help\n")
            << flags;
    }
}

// The robots are read first, so that the trace file is known to overwrite none of them.
TEST(TraceRun, ATraceFileThatCannotBeWrittenEndsTheRunBeforeTheFirstMatch) {
    const Outcome r = run_in("duel", "--trace 1 --trace-file /nonexistent/trace duel.cfg");
    // Status 2 tells a file that can't be written from a usage error, 64, and from an error in a
    // robot, 1.
    EXPECT_EQ(r.status, 2);
    // Robot #2 has been compiled and no match heading follows, which places the failure between
    // reading the robots and playing.
    EXPECT_NE(r.out.find("Robot #2 compiled"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Match #"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "varkonix: cannot write /nonexistent/trace: No such file or directory\n");
}

}  // namespace
}  // namespace vx
