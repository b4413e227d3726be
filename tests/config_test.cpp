/*
 * Checks the way from configuration text to a game's settings and robots. Some tests feed single
 * option lines to apply_option_line, one calls normalise_settings on a prepared game, and the rest
 * run start_up and look at the robots, the settings, the console text and the way the run ends.
 * Tests that expect robots to load write the robot files first, because start_up looks for them
 * itself.
 */
#include "driver/config.h"

#include <gtest/gtest.h>

#include "driver/startup.h"
#include "fakes/current_dir.h"
#include "fakes/fakes.h"
#include "fakes/temp_dir.h"
#include "platform/run_end.h"
#include "platform/text_file.h"

namespace vx {
namespace {

// Applies the lines in order to one set of default settings, so a later line wins: -R3 then -R7
// leaves 7. normalise_settings is not called, so the raw values stay visible.
MatchSettings after(std::initializer_list<const char*> lines) {
    MatchSettings s;
    for (const char* line : lines)
        apply_option_line(s, line);
    return s;
}

TEST(Options, FlagsAndValues) {
    const MatchSettings defaults;
    EXPECT_FALSE(after({"-gn"}).graphics_on);
    EXPECT_FALSE(after({"-Gn"}).graphics_on);
    EXPECT_FALSE(after({"-GNX"}).graphics_on);
    EXPECT_TRUE(after({"-G"}).graphics_on);
    EXPECT_FALSE(after({"-tn"}).title_on);
    EXPECT_FALSE(after({"-q"}).sound_on);
    EXPECT_TRUE(after({"-AXYZ"}).bars_on);
    EXPECT_EQ(after({"-M3"}).graphics_driver, 3);
    EXPECT_EQ(after({"-m-2"}).graphics_driver, -2);
    EXPECT_EQ(after({"-D50"}).pace_delay, 50);
    EXPECT_EQ(after({"-R0"}).match_count, 0);
    EXPECT_EQ(after({"-R3", "-R7"}).match_count, 7);
    // A letter that matches no option must leave the defaults alone, hence the comparison with a
    // fresh object.
    EXPECT_EQ(after({"-X5"}).match_count, defaults.match_count);
    EXPECT_EQ(after({"-Z"}).status_interval, defaults.status_interval);
}

TEST(Options, ValueText) {
    // A space before the digits is accepted but one after them makes the value 0, and $ marks
    // hexadecimal. Values wrap to 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535.
    const std::vector<std::pair<const char*, std::uint16_t>> cases = {
        {"-S", 0},     {"-Sx", 0},      {"-S5 ", 0},       {"-S 5", 5}, {"-S$A", 10},
        {"-S+12", 12}, {"-S-1", 65535}, {"-S70000", 4464}, {"-s9", 9},
    };
    for (const auto& [line, value] : cases)
        EXPECT_EQ(after({line}).status_interval, value) << line;
    EXPECT_EQ(after({"-P-1"}).lines_per_tick, 65535);
    EXPECT_EQ(after({"-N7"}).pace_period, 7);
}

TEST(Options, MissileSlotsAreNormalisedAtOnce) {
    // The value is cut to 16 bits before its range is judged: 65537 becomes 1 and is kept, where
    // an uncut 65537 would end as 4, as 11 and 20 do.
    const std::vector<std::pair<const char*, std::int16_t>> cases = {
        {"-F11", 4}, {"-F20", 4}, {"-F-3", 0}, {"-F10", 10}, {"-F0", 0}, {"-F65537", 1},
    };
    for (const auto& [line, slots] : cases)
        EXPECT_EQ(after({line}).max_missiles, slots) << line;
}

// The counter becomes the interval minus one in 16 bits: 10 gives 9, and 0 wraps to 65535.
TEST(Normalise, ZeroesBecomeOneAndTheStatusCounterPrimesTheFirstTick) {
    fake::World w;
    w.game.settings.lines_per_tick = 0;
    w.game.settings.pace_period = 0;
    w.game.settings.status_interval = 0;
    normalise_settings(w.game);
    EXPECT_EQ(w.game.settings.lines_per_tick, 1);
    EXPECT_EQ(w.game.settings.pace_period, 1);
    EXPECT_EQ(w.game.status_counter, 65535);
    w.game.settings.status_interval = 10;
    normalise_settings(w.game);
    EXPECT_EQ(w.game.status_counter, 9);
}

class Configuration : public ::testing::Test {
  protected:
    // Robot files are found in the working directory, which is the test's directory here.
    int start(const std::string& contents) {
        std::string path = dir.write("battle.cfg", contents);
        fake::InDirectory here(dir.path());
        // A normal return counts as status 0. Only RunEnd is turned into a status; another
        // exception leaves start() and fails the test.
        try {
            start_up(w.game, {path});
            return 0;
        } catch (const RunEnd& end) {
            return end.status();
        }
    }
    // Empty programs for the robots a test names.
    void robot_files(std::initializer_list<std::string_view> file_names) {
        for (std::string_view name : file_names)
            dir.write(name, "");
    }
    fake::TempDir dir;
    fake::World w;
};

TEST_F(Configuration, RobotLinesCommentsAndOptionsInAnyOrder) {
    // Names are cut to 20 characters before the file is looked for. The space before -M3 is kept
    // and makes that line a robot name, so graphics_driver stays 0.
    robot_files({"Alpha.VX", " -M3.VX", "A name that is far t"});
    ASSERT_EQ(start("; a duel\r\n\r\nAlpha\r\n -M3\r\nA name that is far too long\r\n-R3\r\n"), 0);
    EXPECT_EQ(w.game.robot_count, 3);
    EXPECT_EQ(w.game.robot(1).name, "Alpha");
    EXPECT_EQ(w.game.robot(2).name, " -M3");
    EXPECT_EQ(w.game.robot(3).name, "A name that is far t");
    EXPECT_EQ(w.game.settings.match_count, 3);
    EXPECT_EQ(w.game.settings.graphics_driver, 0);
}

TEST_F(Configuration, EveryLineEndForm) {
    robot_files({"One.VX", "Two.VX", "Three.VX", "Four .VX"});
    // Byte 0x1a ends the text, so Five is never read as a robot. The literal is split there
    // because F is a hexadecimal digit and would become part of the escape.
    ASSERT_EQ(start("One\rTwo\nThree\r\nFour \x1a"
                    "Five\r\n"),
              0);
    EXPECT_EQ(w.game.robot_count, 4);
    EXPECT_EQ(w.game.robot(4).name, "Four ");
}

TEST_F(Configuration, LongLineReadAsItsFirst255Characters) {
    robot_files({"A.VX", "B.VX"});
    // The line has 300 characters. The 45 beyond the limit must be dropped: read as a line of
    // their own they would name a robot that has no file.
    ASSERT_EQ(start("-S" + std::string(298, '1') + "\nA\nB\n"), 0);
    EXPECT_EQ(w.game.settings.status_interval, 0);  // 253 digits do not fit in 32 bits
}

TEST_F(Configuration, SixRobotsAreAcceptedASeventhStopsTheRun) {
    robot_files({"1.VX", "2.VX", "3.VX", "4.VX", "5.VX", "6.VX"});
    EXPECT_EQ(start("1\n2\n3\n4\n5\n6\n"), 0);
    // A fresh world is needed, as w already holds six robots. No 7.VX exists, so the message also
    // shows that the limit is checked before the file is looked for.
    fake::World again;
    std::string path = dir.write("seven.cfg", "1\n2\n3\n4\n5\n6\n7");
    fake::InDirectory here(dir.path());
    EXPECT_THROW(start_up(again.game, {path}), RunEnd);
    EXPECT_NE(again.console.text().find("\nToo many robots. Maximum is 6\n\n"), std::string::npos);
}

TEST_F(Configuration, BannerThenTooFewRobots) {
    // The robots are counted after the last line is read, so the single one is still announced and
    // compiled first.
    robot_files({"Lonely.VX"});
    EXPECT_EQ(start("-GN\nLonely\n"), 1);
    EXPECT_EQ(
        w.console.text(),
        "\nVarkonix v2.00\n\n\n\nRobot #1:  (Lonely.VX)\n\n\nRobot #1 compiled succesfully.\n\n"
        "\nInsufficient number of robots for battle.\n\n");
}

TEST_F(Configuration, NoParameter) {
    EXPECT_THROW(start_up(w.game, {}), RunEnd);
    EXPECT_EQ(w.console.text(), "\nVarkonix v2.00\n\n\nConfiguration file-name not specified.\n\n");
}

TEST_F(Configuration, ByteOrderMarkIsSkipped) {
    robot_files({"A.VX", "B.VX"});
    // Left in place, the three mark bytes would keep the first line from starting with a dash, and
    // -R3 would not be taken as an option.
    ASSERT_EQ(start("\xEF\xBB\xBF-R3\r\nA\r\nB\r\n"), 0);
    EXPECT_EQ(w.game.robot_count, 2);
    EXPECT_EQ(w.game.settings.match_count, 3);
}

TEST_F(Configuration, UnreadableFileIsAFileErrorAfterTheBanner) {
    EXPECT_THROW(start_up(w.game, {dir.path() + "/missing.cfg"}), FileError);
    EXPECT_EQ(w.console.text(), "\nVarkonix v2.00\n\n");
    EXPECT_EQ(w.console.flushes, 1);  // out before the file is opened
}

}  // namespace
}  // namespace vx
