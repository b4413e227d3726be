#include "lang/loader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "fakes/current_dir.h"
#include "fakes/fakes.h"
#include "fakes/temp_dir.h"
#include "platform/run_end.h"

namespace vx {
namespace {

std::string repeated(std::string_view text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

class Loader : public ::testing::Test {
  protected:
    // Writes `bytes` as the file `file` and loads robot r named `name`; the exit status of a
    // fatal error, or 0.
    int load(int r, const std::string& name, std::string_view file, std::string_view bytes) {
        dir.write(file, bytes);
        return load(r, name);
    }
    int load(int r, const std::string& name) {
        w.game.robot(r).name = name;
        fake::InDirectory here(dir.path());
        try {
            load_robot(w.game, r);
            return 0;
        } catch (const RunEnd& end) {
            return end.status();
        }
    }
    std::vector<int> words(int r, int line) const {
        const CodeLine& code = w.game.robot(r).code[static_cast<std::size_t>(line)];
        std::vector<int> all(code.words.begin() + 1, code.words.end());
        while (!all.empty() && all.back() == 0)
            all.pop_back();
        return all;
    }

    fake::TempDir dir;
    fake::World w;
};

TEST_F(Loader, ListsTheProgramInTheRobotsColourWhileCompiling) {
    Robot& robot = w.game.robot(2);
    robot.code[3][1] = 99;  // left from an earlier load
    robot.wins = 4;
    robot.armor = 0;
    w.console.text_color(2);  // the colour the robot before left
    ASSERT_EQ(load(2, "ABC", "ABC.VX", "; my robot\r\n:1\r\nmove 20\r\n"), 0);
    ASSERT_EQ(w.console.pieces.size(), 2u);
    EXPECT_EQ(w.console.pieces[0].color, 2);
    EXPECT_EQ(w.console.pieces[0].text, "\n\n");
    EXPECT_EQ(w.console.pieces[1].color, 3);
    EXPECT_EQ(w.console.pieces[1].text,
              "Robot #2:  (ABC.VX)\n\n1: ; my robot\n2: :1\n3: move 20\n\n"
              "Robot #2 compiled succesfully.\n\n");
    EXPECT_EQ(robot.file_name, "ABC.VX");
    EXPECT_EQ(robot.line_count, 2);
    EXPECT_EQ(words(2, 1), (std::vector<int>{1001}));
    EXPECT_EQ(words(2, 2), (std::vector<int>{1, 20}));
    EXPECT_EQ(words(2, 3), (std::vector<int>{}));
    EXPECT_EQ(robot.wins, 0);
    EXPECT_EQ(robot.armor, 100);  // reset for the first match
}

TEST_F(Loader, ByteOrderMarkIsSkippedAndTheListingIsOutBeforeTheFileIsOpened) {
    ASSERT_EQ(load(1, "B", "B.VX", "\xEF\xBB\xBF:1\r\nmove 5\r\n"), 0);
    EXPECT_EQ(words(1, 1), (std::vector<int>{1001}));
    EXPECT_NE(w.console.text().find("\n1: :1\n2: move 5\n"), std::string::npos);
    EXPECT_EQ(w.console.flushes, 1);
}

TEST_F(Loader, EmptyFile) {
    ASSERT_EQ(load(1, "E", "E.VX", ""), 0);
    EXPECT_EQ(w.console.text(), "\n\nRobot #1:  (E.VX)\n\n\nRobot #1 compiled succesfully.\n\n");
    EXPECT_EQ(w.game.robot(1).line_count, 0);
}

TEST_F(Loader, LineKindsAndLabels) {
    const std::string source =
        "X\n"             // one character: ignored
        "5\n"             // ignored
        "a=\n"            // 1: A := 0
        "   ; comment\n"  // comment
        "  -x y z\n"      // ignored
        ":\n"             // 2: label 0
        ":A\n"            // 3: label 0
        ": 7\n"           // 4: label 7
        ":$10\n"          // 5: label 16
        ":-5\n"           // 6: below the marker range, runs as a statement
        ":70000\n"        // 7: kept to 16 bits
        "\n"              // ignored
        "  Move 5  \n";   // 8
    EXPECT_EQ(load(1, "K", "K.VX", source), 0);
    const std::vector<std::vector<int>> expected = {
        {-1}, {1000}, {1000}, {1007}, {1016}, {995}, {5464}, {1, 5},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(words(1, static_cast<int>(i + 1)), expected[i]) << "line " << i + 1;
    }
    EXPECT_EQ(w.game.robot(1).line_count, 8);
    EXPECT_NE(w.console.text().find("\n13:   Move 5  \n\n"), std::string::npos);
}

TEST_F(Loader, TabsAreOrdinaryCharacters) {
    // Not trimmed and not a separator: the line stops at its first bad statement.
    EXPECT_EQ(load(1, "T", "T.VX", "FIRE\r\n\tFIRE\r\nMOVE 5\r\n"), 1);
    EXPECT_EQ(w.console.text(),
              "\n\nRobot #1:  (T.VX)\n\n1: FIRE\n2: \tFIRE\n\nUnknown identifier \"\tFIRE\".\n\n");
    EXPECT_EQ(w.console.color(), 7);
}

TEST_F(Loader, FourHundredCompiledLines) {
    // Comments and empty lines do not count; the last line may lack its line end.
    EXPECT_EQ(load(1, "FULL", "FULL.VX", repeated("FIRE\r\n; aim\r\n\r\n", 399) + ":1"), 0);
    EXPECT_EQ(w.game.robot(1).line_count, 400);
    EXPECT_EQ(words(1, 400), (std::vector<int>{1001}));
    EXPECT_NE(w.console.text().find("\n1198: :1\n\nRobot #1 compiled succesfully.\n\n"),
              std::string::npos);

    w.console.pieces.clear();
    EXPECT_EQ(load(1, "OVER", "OVER.VX", repeated("FIRE\r\n", 400) + "\r\n"), 1);
    EXPECT_NE(w.console.text().find(
                  "\n400: FIRE\n\nRobot \"OVER.VX\" exceeds max file-length of 400 executable "
                  "lines.\n\n"),
              std::string::npos);
}

TEST_F(Loader, LineEnds) {
    struct LineEndCase {
        std::string_view bytes;
        std::string_view listing;
    };
    const LineEndCase cases[] = {
        {"MOVE 1\rMOVE 2\r", "1: MOVE 1\n2: MOVE 2\n"},
        {"MOVE 1\nMOVE 2", "1: MOVE 1\n2: MOVE 2\n"},
        {"MOVE 1\r\n\nMOVE 2\n\r", "1: MOVE 1\n2: \n3: MOVE 2\n4: \n"},
        {"MOVE 1\r\nMOVE 2\x1aMOVE 3\r\n", "1: MOVE 1\n2: MOVE 2\n"},
        {"MOVE 1\r\nMOVE 2\r\n\x1a\r\nMOVE 3", "1: MOVE 1\n2: MOVE 2\n"},
    };
    for (const LineEndCase& c : cases) {
        w.console.pieces.clear();
        ASSERT_EQ(load(1, "L", "L.VX", c.bytes), 0) << c.bytes;
        EXPECT_EQ(w.console.text(), "\n\nRobot #1:  (L.VX)\n\n" + std::string(c.listing) +
                                        "\nRobot #1 compiled succesfully.\n\n")
            << c.bytes;
        EXPECT_EQ(words(1, 2), (std::vector<int>{1, 2})) << c.bytes;
    }
}

TEST_F(Loader, LongLineIsReadAsItsFirst255Characters) {
    // The rest of the line is skipped, not read as a line of its own.
    const std::string line = ";" + std::string(254, 'x');
    ASSERT_EQ(load(1, "W", "W.VX", line + "MOVE 5\r\nFIRE\r\n"), 0);
    EXPECT_EQ(w.game.robot(1).line_count, 1);
    EXPECT_EQ(words(1, 1), (std::vector<int>{5}));
    EXPECT_NE(w.console.text().find("\n1: " + line + "\n2: FIRE\n\n"), std::string::npos);
}

// A file that is there but no regular file is refused as one that is missing: a FIFO would wait
// for a writer, a device would never end.
TEST_F(Loader, MissingFileAfterItsHeading) {
    std::filesystem::create_directory(dir.path() + "/DIR.VX");
    ASSERT_EQ(mkfifo((dir.path() + "/PIPE.VX").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.path() + "/ZERO.VX");
    for (const char* name : {"GONE", "DIR", "PIPE", "ZERO"}) {
        w.console.pieces.clear();
        EXPECT_EQ(load(1, name), 1);
        const std::string file = std::string(name) + ".VX";
        EXPECT_EQ(w.console.text(),
                  "\n\nRobot #1:  (" + file + ")\n\n\nRobot \"" + file + "\" not found.\n\n");
        EXPECT_EQ(w.console.color(), 7);
    }
}

TEST_F(Loader, FileNameIsTheNameWithItsExtensionCutTo20) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Bob", "Bob.VX"},
        {"Trailing ", "Trailing .VX"},
        {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPQ.VX"},
        {"ABCDEFGHIJKLMNOPQR", "ABCDEFGHIJKLMNOPQR.V"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
    };
    for (const auto& [name, file] : cases) {
        EXPECT_EQ(load(1, name), 1) << name;
        EXPECT_EQ(w.game.robot(1).file_name, file);
    }
}

TEST_F(Loader, FileNameMayDifferInCase) {
    ASSERT_EQ(load(1, "Bob", "BOB.vx", "fire\r\n"), 0);
    EXPECT_EQ(words(1, 1), (std::vector<int>{5}));
    EXPECT_NE(w.console.text().find("Robot #1:  (Bob.VX)"), std::string::npos);
    // The exact name wins over one that differs in case.
    dir.write("Bob.VX", "move 7\r\n");
    ASSERT_EQ(load(1, "Bob"), 0);
    EXPECT_EQ(words(1, 1), (std::vector<int>{1, 7}));
}

}  // namespace
}  // namespace vx
