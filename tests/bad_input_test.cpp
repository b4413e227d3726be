// Whole runs of build/varkonix on hostile input: each ends with a clear message or the game's
// own rules, never a crash or a hang.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "fakes/replay_states.h"
#include "fakes/temp_dir.h"
#include "replay/gzip.h"

namespace vx {
namespace {

class BadInput : public ::testing::Test {
  protected:
    fake::CommandResult run(const std::string& config) {
        return fake::run_command("cd " + dir.path() + " && timeout 60 " + VARKONIX_BINARY + " " +
                                 config + " </dev/null 2>&1");
    }
    bool contains(const fake::CommandResult& r, const std::string& text) {
        return r.output.find(text) != std::string::npos;
    }
    fake::TempDir dir;
};

// No match is played, so each run ends right after loading the robots.
constexpr const char* no_battle = "-GN\r\n-TN\r\n-R0\r\n";

TEST_F(BadInput, ConfigurationThatFailsWhileBeingRead) {
    fake::CommandResult r = run("/proc/self/mem");
    EXPECT_EQ(r.status, 5);  // EIO
    EXPECT_TRUE(contains(r, "varkonix: cannot read /proc/self/mem: Input/output error"))
        << r.output;
}

// Special files end the run at once instead of waiting for a writer or for the end of a device.
TEST_F(BadInput, ConfigurationThatIsNoRegularFile) {
    ASSERT_EQ(mkfifo((dir.path() + "/fifo.cfg").c_str(), 0600), 0);
    for (const std::string name : {"fifo.cfg", "/dev////////////zero"}) {
        fake::CommandResult r = run(name);
        EXPECT_EQ(r.status, EINVAL) << name;
        EXPECT_EQ(r.output,
                  "\nVarkonix v2.00\n\nvarkonix: cannot read " + name + ": Invalid argument\n");
    }
}

TEST_F(BadInput, RobotFileThatIsNoRegularFile) {
    std::filesystem::create_directory(dir.path() + "/Box.VX");
    ASSERT_EQ(mkfifo((dir.path() + "/Pipe.VX").c_str(), 0600), 0);
    dir.write("Fine.VX", "MOVE 5\r\n");
    for (const std::string name : {"Box", "Pipe"}) {
        dir.write("b.cfg", std::string(no_battle) + "Fine\r\n" + name + "\r\n");
        fake::CommandResult r = run("b.cfg");
        EXPECT_EQ(r.status, 1);
        const std::string file = name + ".VX";
        EXPECT_TRUE(
            contains(r, "Robot #2:  (" + file + ")\n\n\nRobot \"" + file + "\" not found.\n\n"))
            << r.output;
    }
}

TEST_F(BadInput, BinaryConfigurationIsReadAsLines) {
    std::mt19937 bytes(7);
    std::string noise;
    for (int i = 0; i < 20000; ++i)
        noise.push_back(static_cast<char>(bytes()));
    dir.write("noise.cfg", noise);
    fake::CommandResult r = run("noise.cfg");
    // Binary lines name robots whose files do not exist.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r, "not found.")) << r.output.substr(0, 400);
}

TEST_F(BadInput, HugeFilesAndLongLines) {
    std::string config(no_battle);
    for (int i = 0; i < 100000; ++i)
        config += "; a comment line that makes the file large\n";
    config += "-S" + std::string(3'000'000, '9') + "\n";  // cut to 255 characters
    config += "Long\nLong\n";
    dir.write("big.cfg", config);
    dir.write("Long.VX", "; " + std::string(5'000'000, 'x') + "\r\nMOVE 5\r\n" +
                             std::string(2'000'000, ' ') + "FIRE\r\n");
    fake::CommandResult r = run("big.cfg");
    EXPECT_EQ(r.status, 0) << r.output.substr(0, 400);
    EXPECT_TRUE(contains(r, "1: ; " + std::string(253, 'x') + "\n2: MOVE 5\n3: "))
        << r.output.substr(0, 600);
    EXPECT_TRUE(contains(r, "Robot #2 compiled succesfully."));
}

TEST_F(BadInput, EveryLineEndFormInOneRobot) {
    dir.write("Mixed.VX",
              "MOVE 5\r\n:1\rTURN 10\nIF ENEMY FIRE\r\n\n\rGOTO 1\x1a"
              "DESTRUCT\r\n");
    dir.write("m.cfg", std::string(no_battle) + "Mixed\nMixed\n");
    fake::CommandResult r = run("m.cfg");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(contains(r,
                         "1: MOVE 5\n2: :1\n3: TURN 10\n4: IF ENEMY FIRE\n5: \n6: \n7: GOTO 1\n\n"
                         "Robot #1 compiled succesfully."))
        << r.output;
}

// Standard output as a page's file, through a pipe: the game's own text goes there, so a game
// refuses it; a batch's page, written aside and renamed, cannot replace a pipe.
TEST_F(BadInput, StandardOutputOnAPipeAsAFileName) {
    dir.write("Still.VX", "MOVE 0\r\n");
    dir.write("d.cfg", "-GN\r\n-TN\r\nStill\r\nStill\r\n");
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"--html /dev/stdout", 64,
         "varkonix: standard output and --html /dev/stdout are the same file; try varkonix "
         "--help\n"},
        {"--batch --matches 2 --report-html /dev/stdout", 1,
         "varkonix: cannot write /dev/stdout: not a regular file\n"},
    };
    for (const Case& c : cases) {
        const fake::CommandResult r = fake::run_command(
            "cd " + dir.path() + " && bash -o pipefail -c '" + VARKONIX_BINARY +
            " --seed 1 --max-ticks 5 " + c.arguments + " d.cfg 2>errors.txt | cat >/dev/null'");
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_TRUE(fake::file_text(dir.path() + "/errors.txt").ends_with(c.message))
            << c.arguments << "\n"
            << fake::file_text(dir.path() + "/errors.txt");
    }
}

// A robot file written in a DOS code page (here one Latin-1 byte in a comment) plays as any other,
// and its page and replay show it as code page 437; the run leaves no temporary file behind.
TEST_F(BadInput, RobotFileThatIsNotUtf8InAReplayAndAPage) {
    dir.write("Caf\x82.VX", "; caf\xe9\r\nMOVE 5\r\n");
    dir.write("Still.VX", "MOVE 0\r\n");
    dir.write("d.cfg", "-GN\r\n-TN\r\nCaf\x82\r\nStill\r\n");
    const fake::CommandResult r = run("--seed 1 --max-ticks 5 --replay r.vxr --html p.html d.cfg");
    EXPECT_EQ(r.status, 0) << r.output;
    const nlohmann::json header = nlohmann::json::parse(
        fake::read_replay(gunzip(fake::file_text(dir.path() + "/r.vxr"))).header);
    EXPECT_EQ(header["robots"][0]["name"], "Café");
    EXPECT_EQ(header["robots"][0]["source"], "; cafΘ\nMOVE 5\n");
    EXPECT_TRUE(fake::file_text(dir.path() + "/p.html").starts_with("<!DOCTYPE html>"));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

// Names from folders and files reach standard error with their control characters in caret
// form: a file name cannot set the terminal's title or clear it, nor break a report line.
TEST_F(BadInput, NamesOnStandardErrorShowTheirControlCharacters) {
    const std::string title = "\x1b]0;PWN\a\x1b[2Jz";
    const std::string shown_title = "^[]0;PWN^G^[[2Jz";
    dir.write(title + ".VX", "MOVE 50;\r\n");
    dir.write("new\nline.VX", "MOVE 50;\r\n");
    dir.write("Still.VX", "MOVE 0\r\n");
    dir.write("m.cfg", "-GN\n-TN\nNope\x1b[2J\nStill\n");
    std::filesystem::create_directory(dir.path() + "/pool");
    dir.write("pool/A.VX", "MOVE 5\r\n");
    dir.write("pool/Still.VX", "MOVE 0\r\n");
    dir.write("pool/new\nline.VX", "MOVE 0\r\n");
    dir.write("e.cfg", "-GN\n-TN\n-R1\n");
    const std::string not_a_number =
        ":1:6: warning: \"50;\" is not a number and reads as 0: the "
        "game runs MOVE 0\n";
    struct Case {
        std::string arguments;
        int status;
        std::string errors;
    };
    const Case cases[] = {
        {"--check '" + title + ".VX'", 0, shown_title + ".VX" + not_a_number},
        {"--check 'new\nline.VX'", 0, "new^Jline.VX" + not_a_number},
        {"--check m.cfg", 1,
         "m.cfg:3:1: error: robot file Nope^[[2J.VX not found: no such file in " + dir.path() +
             "\n"},
        {"--league --pool pool --seed 1 --rounds 1 --max-ticks 10 e.cfg", 0,
         "varkonix: pool/new^Jline.VX is the same program as Still (pool/Still.VX): ranked once, "
         "as Still\n"},
        {"'a\x1b[2J\nb.cfg'", 2,
         "varkonix: cannot read a^[[2J^Jb.cfg: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        const fake::CommandResult r =
            fake::run_command("cd " + dir.path() + " && " + VARKONIX_BINARY + " " + c.arguments +
                              " 2>&1 >/dev/null </dev/null");
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_EQ(r.output, c.errors) << c.arguments;
    }
}

// The command that goes on with a stopped batch writes such a name with the shell's escapes: it
// shows no control character, stays one line, and runs. The results replace an earlier file of
// the name once the batch has stopped, so that the command finds them.
TEST_F(BadInput, TheCommandThatGoesOnNamesAResultsFileWithControlCharacters) {
    const std::string results = dir.path() + "/r\x1b[2J\n.jsonl";
    const std::string trace = dir.path() + "/trace.txt";
    const std::string errors = dir.path() + "/errors.txt";
    dir.write("r\x1b[2J\n.jsonl", "an earlier file\n");
    const std::string batch = std::string(VARKONIX_BINARY) +
                              " --batch --seed 3 --matches 2000 --jobs 2 --results '" + results +
                              "' --trace 1 --trace-file " + trace + " tournament.cfg";
    // The trace, a new file, is written where it is as the batch goes.
    EXPECT_EQ(fake::run_until_lines_then_sigterm("cd " VARKONIX_EXAMPLES " && " + batch, trace, 20,
                                                 errors),
              143);
    EXPECT_NE(fake::file_text(results).find("\"type\":\"run\""), std::string::npos);
    const std::string said = fake::file_text(errors);
    // The program is named as it was started.
    const std::string said_before = "varkonix: to go on: ";
    const std::string shown = said_before + VARKONIX_BINARY;
    const std::size_t go_on = said.find(shown);
    ASSERT_NE(go_on, std::string::npos) << said;
    EXPECT_EQ(said.substr(go_on), shown +
                                      " --resume --batch --seed 3 --matches 2000 --jobs 2 "
                                      "--results $'" +
                                      dir.path() +
                                      "/r\\x1b[2J\\x0a.jsonl' --trace 1 --trace-file " + trace +
                                      " tournament.cfg\n");
    EXPECT_TRUE(said.find(", kept in " + dir.path() + "/r^[[2J^J.jsonl\n") != std::string::npos)
        << said;
    // The command as a user pastes it into a shell.
    const std::string command = said.substr(go_on + said_before.size());
    const std::string script = dir.write("go_on.sh", command);
    const fake::CommandResult resumed =
        fake::run_command("cd " VARKONIX_EXAMPLES " && bash " + script + " >/dev/null");
    EXPECT_EQ(resumed.status, 0);
    EXPECT_NE(fake::file_text(results).find("\"type\":\"end\""), std::string::npos);
}

}  // namespace
}  // namespace vx
