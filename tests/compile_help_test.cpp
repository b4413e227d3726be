/*
 * Checks the explanations a robot's author gets for a program that fails to compile or compiles
 * with a likely mistake. Each table row goes through one helper, which writes the source as R.VX
 * in a temporary directory, loads it as robot 1 and returns either the hint left by the failed
 * load or the warnings on the compiled program. The result must equal the expected text exactly,
 * so a surplus warning fails a row just as a missing one does. Two separate tests cover a robot
 * file that does not exist and a source that runs past the last allowed line.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "fakes/current_dir.h"
#include "fakes/fakes.h"
#include "fakes/temp_dir.h"
#include "lang/loader.h"
#include "lang/program_check.h"
#include "platform/run_end.h"

namespace vx {
namespace {

struct Case {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest requires.
    const char* name;
    const char* source;  // the robot's file R.VX
    // Empty when nothing at all may be said.
    const char* said;    // on standard error: the hint for an error, or the warnings
};

// Loads R.VX as robot 1 and says what --check would say of it on standard error.
std::string what_is_said(const char* source) {
    // Declared before `here`, so it is destroyed after it: the directory outlives the stay in it.
    fake::TempDir dir;
    dir.write("R.VX", source);
    fake::World w;
    std::ostringstream errors;
    // Only what goes to this stream is returned; the game's own message goes to the console and is
    // not part of the expected text.
    w.game.diagnostics = &errors;
    // The name goes without its extension: the load looks for R.VX.
    w.game.robot(1).name = "R";
    fake::InDirectory here(dir.path());
    try {
        load_robot(w.game, 1);
    } catch (const RunEnd&) {
        // A failed load ends in this exception with its hint already in the stream. Returning here
        // keeps check_program to programs that compiled, so a row expects an error or warnings,
        // not both.
        return errors.str();
    }
    // A diagnostic carries just a line and a text. The file name and "warning:" in the expected
    // warnings are added here, while those of an error come from the load itself.
    for (const Diagnostic& d : check_program(w.game.robot(1)))
        errors << "R.VX:" << d.line << ": warning: " << d.text << '\n';
    return errors.str();
}

class CompileHelp : public ::testing::TestWithParam<Case> {};

TEST_P(CompileHelp, SaysWhereAndWhatIsWrong) {
    EXPECT_EQ(what_is_said(GetParam().source), GetParam().said);
}

const Case cases[] = {
    {"sound_program", "; fine\n:1\nIF ENEMY FIRE\nMOVE 50\nGOTO 1\n", ""},
    // Errors: the game's message names no line, and for these points the wrong way.
    {"condition_without_action", "MOVE 5\n\nIF X<5\n",
     "R.VX:3: error: \"IF X<5\" has conditions but no action after them\n"},
    {"two_conditions_without_action", "if x<5 and enemy\n",
     "R.VX:1: error: \"IF X<5 AND ENEMY\" has conditions but no action after them\n"},
    {"action_without_number", "MOVE\n",
     "R.VX:1: error: \"MOVE\" needs a number or a variable after it\n"},
    {"two_spaces", "MOVE  5\n",
     "R.VX:1: error: two spaces in a row after \"MOVE\": words are separated by exactly one "
     "space\n"},
    {"if_alone", "IF\n", "R.VX:1: error: \"IF\" needs a condition after it\n"},
    {"tab", "IF ENEMY\tFIRE\n",
     "R.VX:1: error: a tab separates nothing: \"IF ENEMY<TAB>FIRE\" has a tab where one space "
     "belongs\n"},
    {"no_break_space",
     "MOVE\xC2\xA0"
     "5\n",
     "R.VX:1: error: an invisible character, U+00A0 no-break space, at column 5 of "
     "\"MOVE<U+00A0>5\"\n"},
    {"zero_width_space", "FI\xE2\x80\x8BRE\n",
     "R.VX:1: error: an invisible character, U+200B zero-width space, at column 3 of "
     "\"FI<U+200B>RE\"\n"},
    {"control_character", "FI\x01RE\n",
     "R.VX:1: error: an invisible character, control character 01, at column 3 of "
     "\"FI<control>RE\"\n"},
    {"spaced_assignment", "A = 5\n",
     "R.VX:1: error: \"A = 5\" must be written as one word, \"A=5\"\n"},
    {"and_first", "AND ENEMY FIRE\n",
     "R.VX:1: error: a statement cannot begin with AND: the first condition comes after IF\n"},
    {"unknown_word", "JUMP 5\n",
     "R.VX:1: error: \"JUMP\" is no action, no condition after IF or AND, and no assignment "
     "(A=5)\n"},
    // A word of the wrong kind where the compiler met it: an action where a condition goes, a
    // condition where the action goes, a condition without its sign.
    {"action_after_and", "IF ENEMY AND MOVE 5\n",
     "R.VX:1: error: \"MOVE\" is an action, not a condition: the action comes after the last "
     "condition, without AND (\"IF ENEMY MOVE 5\")\n"},
    {"action_after_if", "IF FIRE\n",
     "R.VX:1: error: \"FIRE\" is an action, not a condition: IF needs a condition after it (\"IF "
     "ENEMY FIRE\"), and the action alone runs every time\n"},
    {"condition_as_action", "IF X<5 ENEMY FIRE\n",
     "R.VX:1: error: \"ENEMY\" is a condition: a condition follows IF or AND (\"IF X<5 AND ENEMY "
     "FIRE\")\n"},
    {"condition_without_sign", "IF RANGE 500 FIRE\n",
     "R.VX:1: error: \"RANGE\" needs its sign and number in the same word: RANGE< or RANGE>\n"},
    {"system_variable", "X=5\n",
     "R.VX:1: error: \"X\" cannot be assigned: D, S, H, X and Y always hold the robot's "
     "heading, speed, heat and position\n"},
    {"assigned_number", "A=10000\n",
     "R.VX:1: error: an assigned number must lie within -9999..9999: \"A=10000\"\n"},
    // Warnings: compiles, but surely a mistake.
    {"missing_label", "GOTO 7\nGOSUB 8\nGOTO A\n",
     "R.VX:1: warning: GOTO 7: no line defines label 7, so it does nothing\n"
     "R.VX:2: warning: GOSUB 8: no line defines label 8, so it does nothing\n"},
    {"label_twice", ":3\nMOVE 5\n:3\nGOTO 3\n",
     "R.VX:3: warning: label 3 is defined again; jumps go to the first, on line 1\n"},
    {"label_with_text", ":10 loop\nGOTO 10\n",
     "R.VX:1: warning: \":10 LOOP\" is label 0: a label is a number with nothing after it\n"
     "R.VX:2: warning: GOTO 10: no line defines label 10, so it does nothing\n"},
    {"numbers_out_of_reach", "MOVE 200\nRANGE 5000\nIF ARMOR>150 FIRE\nDELAY 300\nSHOOT 5\n",
     "R.VX:1: warning: MOVE 200: a speed is 0..100\n"
     "R.VX:2: warning: RANGE 5000: a range is 0..1000\n"
     "R.VX:3: warning: ARMOR>150: armor is 0..100\n"
     "R.VX:4: warning: DELAY 300: a delay is 1..255\n"
     "R.VX:5: warning: SHOOT 5: a missile's range is 13..1415\n"},
    {"numbers_in_reach", "MOVE 100\nRANGE 0\nIF ARMOR>A HEAD 359\nDELAY 255\nSHOOT 13\n", ""},
    {"unreachable_after_goto", ":1\nMOVE 5\nGOTO 1\n; never\nFIRE\n:2\nLFIRE\n",
     "R.VX:5: warning: no path of the program reaches this line nor the 1 after it\n"},
    {"reachable_by_call_and_condition",
     ":1\nGOSUB 5\nIF ENEMY GOTO 1\nFIRE\nGOTO 1\n:5\nMOVE 5\nRETURN\n", ""},
    {"unreachable_after_reset", "MOVE 5\nRESET\nFIRE\n",
     "R.VX:3: warning: no path of the program reaches this line\n"},
    {"reachable_after_a_conditional_reset", "IF A>0 RESET\nMOVE 50\n", ""},
    {"return_without_gosub", "MOVE 5\nIF ENEMY RETURN\nFIRE\n",
     "R.VX:2: warning: RETURN: no GOSUB leads here, so it does nothing and the program goes on "
     "with the next line\n"},
    {"return_after_gosub", ":1\nGOSUB 2\nGOTO 1\n:2\nIF ENEMY RETURN\nFIRE\nRETURN\n", ""},
    // A path from a subroutine's label ends at its RETURN: what follows belongs to no call.
    {"code_after_a_return", ":1\nGOSUB 2\nGOTO 1\n:2\nRETURN\nFIRE\nRETURN\n",
     "R.VX:7: warning: RETURN: no GOSUB leads here, so it does nothing and the program goes on "
     "with the next line\n"},
    {"return_called_by_variable", "A=2\nGOSUB A\nRESET\n:2\nRETURN\n", ""},
    {"unused_label", ":1\nMOVE 5\n:2\nFIRE\nGOTO 1\n",
     "R.VX:3: warning: label 2 is never used: no GOTO or GOSUB names it\n"},
    {"variable_jump_reaches_labels", ":1\nGOTO A\nFIRE\n:2\nMOVE 5\nGOTO 1\n", ""},
};

// Names each test after its row instead of its index, as in
// Lines/CompileHelp.SaysWhereAndWhatIsWrong/tab.
INSTANTIATE_TEST_SUITE_P(Lines, CompileHelp, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The table's tests are registered under Lines/CompileHelp, so a plain TEST can use the suite name
// CompileHelp without clashing with the fixture class.
TEST(CompileHelp, MissingRobotFileNamesTheFolderLookedIn) {
    fake::TempDir dir;
    fake::World w;
    std::ostringstream errors;
    w.game.diagnostics = &errors;
    w.game.robot(1).name = "Gone";
    fake::InDirectory here(dir.path());
    EXPECT_THROW(load_robot(w.game, 1), RunEnd);
    // The expected folder is read while `here` still holds the working directory, because
    // dir.path() could spell the same place differently, for example through a symbolic link.
    EXPECT_EQ(errors.str(),
              "Gone.VX: error: no such file in " + std::filesystem::current_path().string() + "\n");
    // The hint comes in addition to the game's message, which must still reach the console.
    EXPECT_NE(w.console.text().find("Robot \"Gone.VX\" not found."), std::string::npos);
}

TEST(CompileHelp, TooLongSaysThatNothingMayFollowTheLastLine) {
    std::string source;
    for (int i = 0; i < 400; ++i)
        source += "MOVE 5\n";
    EXPECT_EQ(what_is_said((source + "\n").c_str()),
              "R.VX:401: error: nothing may follow the 400th statement or label line, not even "
              "a comment or an empty line\n");
}

}  // namespace
}  // namespace vx
