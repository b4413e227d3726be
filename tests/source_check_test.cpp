#include "lang/source_check.h"

#include <gtest/gtest.h>

#include "driver/check.h"
#include "driver/config.h"
#include "fakes/fakes.h"
#include "lang/loader.h"
#include "support/text.h"

namespace vx {
namespace {

// As --check prints it, with what the range covers in brackets: "1:6 [50;]: warning: ...".
std::string said(const Diagnostic& d, const std::vector<std::string>& lines) {
    const std::string& line = lines[static_cast<std::size_t>(d.line - 1)];
    const auto start = std::min(static_cast<std::size_t>(d.column - 1), line.size());
    return std::to_string(d.line) + ":" + std::to_string(d.column) + " [" +
           line.substr(start, static_cast<std::size_t>(d.length)) +
           "]: " + (d.severity == Severity::error ? "error: " : "warning: ") + d.text;
}

std::vector<std::string> said_of(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const Diagnostic& d : check_source(lines).diagnostics)
        out.push_back(said(d, lines));
    return out;
}

// A line the game reads otherwise than it looks, the one warning it gets, and the word the game
// really compiles for the operand the warning is about (word `word` of the line, from 1).
struct Silent {
    const char* line;
    const char* warning;
    int word;
    std::int16_t value;
};

const Silent silent_mistakes[] = {
    {"MOVE 50;", "1:6 [50;]: warning: \"50;\" is not a number and reads as 0: the game runs MOVE 0",
     2, 0},
    {"A=B+1", "1:3 [B+1]: warning: \"B+1\" is not a number and reads as 0: the game runs A=0", 2,
     0},
    {"IF A<>B C=1",
     "1:6 [>B]: warning: \">B\" is not a number and reads as 0: the game tests A<0 (there is no "
     "\"<>\" "
     "test)",
     2, 0},
    {"SHIFT 10.5",
     "1:7 [10.5]: warning: \"10.5\" is not a number and reads as 0: the game runs SHIFT 0", 2, 0},
    {"TURN $ZZ", "1:6 [$ZZ]: warning: \"$ZZ\" is not a number and reads as 0: the game runs TURN 0",
     2, 0},
    {"ADD A B",
     "1:1 [ADD A B]: warning: the second number of ADD is missing and reads as 0: the game runs "
     "ADD A B 0",
     4, 0},
    // Two spaces where the first number goes: the only place the compiler lets that through.
    {"SUBTRACT A  5",
     "1:1 [SUBTRACT A  5]: warning: the first number of SUBTRACT is missing and reads as 0: the "
     "game runs SUBTRACT A 0 5",
     3, 0},
    {"IF ARMOR> FIRE",
     "1:4 [ARMOR>]: warning: the number after \"ARMOR>\" is missing and reads as 0: the game tests "
     "ARMOR>0",
     2, 0},
    {"MOVE 70000",
     "1:6 [70000]: warning: 70000 wraps to 4464 (a number is -32768..32767): the game runs MOVE "
     "4464",
     2, 4464},
    {"  TURN -40000",
     "1:8 [-40000]: warning: -40000 wraps to 25536 (a number is -32768..32767): the game runs TURN "
     "25536",
     2, 25536},
    {"MOVE 99999999999",
     "1:6 [99999999999]: warning: 99999999999 is too large and reads as 0: the game runs MOVE 0", 2,
     0},
    {"MOVE 10003",
     "1:6 [10003]: warning: 10003 is how a program names variable C, so it reads that variable: "
     "the game "
     "runs MOVE C",
     2, 10003},
    {"FIRE IF ENEMY",
     "1:6 [IF ENEMY]: warning: \"IF ENEMY\" after the action is never read, so FIRE runs every "
     "time: conditions go before the action (IF ENEMY FIRE)",
     1, 5},
    {"IF X<5 FIRE AND ENEMY",
     "1:13 [AND ENEMY]: warning: \"AND ENEMY\" after the action is never read: conditions go "
     "before the action",
     4, 0},
    {"MOVE 5 10", "1:8 [10]: warning: \"10\" after MOVE 5 is never read", 3, 0},
    {"IF X<1 IF X<2 IF X<3 IF X<4 IF X<5 IF X<6 FIRE",
     "1:43 [FIRE]: warning: \"FIRE\" is never read: a line holds at most 12 words of code and 15 "
     "words "
     "of text, so this one has no action",
     12, 6},
};

class SilentMistake : public ::testing::TestWithParam<Silent> {};

TEST_P(SilentMistake, IsSaidWithTheValueTheGameUses) {
    const Silent& c = GetParam();
    EXPECT_EQ(said_of({c.line}), std::vector<std::string>{c.warning});
    fake::World w;
    tokenize_and_compile(w.game, 1, 1, upper_case(c.line));
    EXPECT_EQ(w.game.robot(1).code[1][c.word], c.value);
}

INSTANTIATE_TEST_SUITE_P(Lines, SilentMistake, ::testing::ValuesIn(silent_mistakes));

TEST(SourceCheck, WhatTheGameReadsAsWrittenIsNotSaid) {
    EXPECT_EQ(said_of({"MOVE 100", "A=B", "IF A<-5 TURN $10", "ADD A B 1", "MOVE -0",
                       "A=", "SHOOT 10026", "IF X<1 IF X<2 IF X<3 IF X<4 IF X<5 MOVE 5"}),
              (std::vector<std::string>{
                  "6:1 [A=]: warning: the value of \"A=\" is missing and reads as "
                  "0: the game runs A=0",
                  "7:7 [10026]: warning: 10026 is how a program names variable Z, so "
                  "it reads that variable: the game runs SHOOT Z"}));
}

// The game stops at the first error; the check goes on, line by line.
TEST(SourceCheck, EveryErrorAndWarningOfAFileIsSaid) {
    EXPECT_EQ(
        said_of({":1", "MOVE 50;", "IF X<5", "  JUMP 5", "GOTO 2", "FIRE IF ENEMY", "RETURN",
                 "GOTO 1"}),
        (std::vector<std::string>{
            "2:6 [50;]: warning: \"50;\" is not a number and reads as 0: the game runs MOVE 0",
            "3:1 [IF X<5]: error: \"IF X<5\" has conditions but no action after them",
            "4:3 [JUMP]: error: \"JUMP\" is no action, no condition after IF or AND, and no "
            "assignment (A=5)",
            "5:6 [2]: warning: GOTO 2: no line defines label 2, so it does nothing",
            "6:6 [IF ENEMY]: warning: \"IF ENEMY\" after the action is never read, so FIRE "
            "runs every time: conditions go before the action (IF ENEMY FIRE)",
            "7:1 [RETURN]: warning: RETURN: no GOSUB leads here, so it does nothing and the "
            "program goes on with the next line",
        }));
}

// What the checks got wrong or left unsaid: each file, and all that is said of it.
struct Fault {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> said;
};

const std::string long_statement = "MOVE 5 ; " + std::string(250, 'x');

const Fault lint_faults[] = {
    // The game reads a keyword by its first letters.
    {"misspelt_keywords",
     {"SHIFTT 10", "MOVEE 50", "HEADING 90", "IF ENEMYY FIRE", "FIRE!", "MOVEMENT 5", "FIREFLY",
      "IF HITX AND ENEMY2 FIRE"},
     {"1:1 [SHIFTT]: warning: \"SHIFTT\" reads as SHIFT",
      "2:1 [MOVEE]: warning: \"MOVEE\" reads as MOVE",
      "3:1 [HEADING]: warning: \"HEADING\" reads as HEAD",
      "4:4 [ENEMYY]: warning: \"ENEMYY\" reads as ENEMY",
      "5:1 [FIRE!]: warning: \"FIRE!\" reads as FIRE",
      "6:1 [MOVEMENT]: warning: \"MOVEMENT\" reads as MOVE",
      "7:1 [FIREFLY]: warning: \"FIREFLY\" reads as FIRE",
      "8:4 [HITX]: warning: \"HITX\" reads as HIT",
      "8:13 [ENEMY2]: warning: \"ENEMY2\" reads as ENEMY"}},
    // A keyword's full length with its number attached, or exactly the keyword, is no mistake.
    {"keywords_as_written",
     {"IF SCAN<1500 SHIFT 10", "IF ARMOR>50 MOVE 5", "KEEPSHIFT-ON", "IF OVERBURN-OFF BURN-ON"},
     {}},
    {"unknown_words",
     {"GOOT 1", "IF ENEMY THEN FIRE", "IF NOT ENEMY FIRE"},
     {"1:1 [GOOT]: error: \"GOOT\" is no action, no condition after IF or AND, and no assignment "
      "(A=5)",
      "2:10 [THEN]: error: \"THEN\" is no action, no condition after IF or AND, and no "
      "assignment (A=5)",
      "3:4 [NOT]: error: \"NOT\" is no action, no condition after IF or AND, and no assignment "
      "(A=5)"}},
    {"long_line",
     {long_statement + "yz"},
     {"1:8 [; " + std::string(246, 'x') + "]: warning: \"; " + std::string(246, 'X') +
          "\" after MOVE 5 is never read",
      "1:256 [xxxxyz]: warning: this line is 261 characters long and the game reads only its first "
      "255: the rest is never read"}},
    // The only jump naming the label is on the line in error.
    {"label_of_a_refused_jump",
     {":1", "MOVE 5", "IF NOT ENEMY GOTO 1"},
     {"3:4 [NOT]: error: \"NOT\" is no action, no condition after IF or AND, and no assignment "
      "(A=5)"}},
    {"ranges",
     {"MOVE  5", "MOVE 5   ", "IF ENEMY AND  FIRE", "A = 5", "IF RANGE <500 FIRE", "GOTO 7",
      "MOVE 200", "IF ARMOR>200 FIRE", "S=5", "A=10000", "IF ENEMY\tFIRE", "IF ENEMY\t FIRE"},
     {"1:6 [ ]: error: two spaces in a row after \"MOVE\": words are separated by exactly one "
      "space",
      "3:14 [ ]: error: two spaces in a row after \"AND\": words are separated by exactly one "
      "space",
      "4:1 [A = 5]: error: \"A = 5\" must be written as one word, \"A=5\"",
      "5:4 [RANGE <500]: error: \"RANGE <500\" must be written as one word, \"RANGE<500\"",
      "6:6 [7]: warning: GOTO 7: no line defines label 7, so it does nothing",
      "7:6 [200]: warning: MOVE 200: a speed is 0..100",
      "8:10 [200]: warning: ARMOR>200: armor is 0..100",
      "9:1 [S=5]: error: \"S\" cannot be assigned: D, S, H, X and Y always hold the robot's "
      "heading, speed, heat and position",
      "10:3 [10000]: error: an assigned number must lie within -9999..9999: \"A=10000\"",
      "11:9 [\t]: error: a tab separates nothing: \"IF ENEMY<TAB>FIRE\" has a tab where one "
      "space belongs",
      "12:4 [ENEMY\t]: warning: \"ENEMY<TAB>\" reads as ENEMY"}},
};

class LintFault : public ::testing::TestWithParam<Fault> {};

TEST_P(LintFault, IsSaidWithItsRange) {
    EXPECT_EQ(said_of(GetParam().lines), GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(Files, LintFault, ::testing::ValuesIn(lint_faults),
                         [](const auto& info) { return std::string(info.param.name); });

// A misspelt keyword runs as the keyword: the warning is true of the game.
TEST(SourceCheck, AMisspeltKeywordCompilesAsTheKeyword) {
    for (const auto& [written, meant] : {std::pair{"SHIFTT 10", "SHIFT 10"},
                                         {"IF ENEMYY FIREFLY", "IF ENEMY FIRE"},
                                         {"MOVEMENT 5", "MOVE 5"}}) {
        fake::World w;
        tokenize_and_compile(w.game, 1, 1, written);
        tokenize_and_compile(w.game, 1, 2, meant);
        EXPECT_EQ(w.game.robot(1).code[1].words, w.game.robot(1).code[2].words) << written;
    }
}

// Where the message names the mend, the diagnostic carries the statement mended.
TEST(SourceCheck, FixesAreTheStatementsTheMessagesName) {
    const std::vector<std::string> lines = {
        "  shiftt 10 ", "MOVE  5",        "FIRE IF ENEMY",     "A = 5",
        "ENEMY FIRE",   "IF ENEMY\tFIRE", "IF X<5 AND MOVE 5", "MOVE 50;"};
    std::vector<std::string> fixes;
    for (const Diagnostic& d : check_source(lines).diagnostics)
        fixes.push_back(std::to_string(d.line) + " " + d.fix);
    EXPECT_EQ(fixes, (std::vector<std::string>{"1 SHIFT 10", "2 MOVE 5", "3 IF ENEMY FIRE", "4 A=5",
                                               "5 IF ENEMY FIRE", "6 IF ENEMY FIRE",
                                               "7 IF X<5 MOVE 5", "8 "}));
}

// A label's number plus 1000 is kept in 16 bits: below 1000 the line is no label line at all.
TEST(SourceCheck, LabelNumbersTheGameReadsOtherwise) {
    EXPECT_EQ(
        said_of({":-5", ":0", ":31767", ":31768", ":70000", "IF X<0 GOTO 0", "IF X<0 GOTO 31767",
                 "GOTO 4464"}),
        (std::vector<std::string>{
            "1:1 [:-5]: warning: \":-5\" is run as a statement, not skipped as a label: label "
            "numbers that work are 0..31767",
            "4:1 [:31768]: warning: \":31768\" is run as a statement, not skipped as a label: "
            "label numbers that work are 0..31767",
            "5:1 [:70000]: warning: \":70000\" is label 4464: label numbers wrap to 16 bits"}));
    for (const char* line : {":-5", ":-999", ":31768", ":70000"})
        EXPECT_EQ(label_word(line) >= label_marker_offset, std::string(line) == ":70000") << line;
}

TEST(SourceCheck, NothingIsReadAfterTheLastLineThatFits) {
    std::vector<std::string> lines(400, "FIRE");
    lines.push_back("; too late");
    lines.push_back("MOVE  5");
    EXPECT_EQ(said_of(lines), std::vector<std::string>{"401:1 [; too late]: error: nothing may "
                                                       "follow the 400th statement or label line, "
                                                       "not even a comment or an empty line"});
}

TEST(SourceCheck, FindsWhereLabelsAreDefinedAndNamed) {
    const SourceCheck c = check_source({"; loop", " :7", "IF ENEMY GOSUB 7", "GOTO A", "GOTO $7"});
    ASSERT_EQ(c.definitions.size(), 1u);
    EXPECT_EQ(c.definitions[0].label, 7);
    EXPECT_EQ(c.definitions[0].line, 2);
    EXPECT_EQ(c.definitions[0].column, 2);
    ASSERT_EQ(c.uses.size(), 2u);
    EXPECT_EQ(c.uses[0].line, 3);
    EXPECT_EQ(c.uses[0].column, 16);
    EXPECT_EQ(c.uses[1].label, 7);
    EXPECT_EQ(c.uses[1].length, 2);
}

// An option line's value as the configuration reader keeps it, and what the check says of it.
TEST(OptionCheck, ValuesThatWrapOrAreReplacedAreSaid) {
    struct Case {
        const char* line;
        const char* said;  // empty: nothing
        std::uint16_t match_count;
        std::int16_t missiles;
    };
    const Case cases[] = {
        {"-R70000", "\"-R70000\" value 70000 wraps to 4464 (it is kept within 0..65535)", 4464, 4},
        {"-R-1", "\"-R-1\" value -1 wraps to 65535 (it is kept within 0..65535)", 65535, 4},
        {"-R65535", "", 65535, 4},
        {"-F20", "\"-F20\" asks for 20 missiles, read as 4 (0..10; above 10 means 4)", 1, 4},
        {"-F-3", "\"-F-3\" asks for -3 missiles, read as 0 (0..10; above 10 means 4)", 1, 0},
        {"-F10", "", 1, 10},
    };
    for (const Case& c : cases) {
        const std::vector<Diagnostic> found = check_option_lines({c.line});
        EXPECT_EQ(found.empty() ? std::string{} : found[0].text, c.said) << c.line;
        MatchSettings settings;
        apply_option_line(settings, c.line);
        EXPECT_EQ(settings.match_count, c.match_count) << c.line;
        EXPECT_EQ(settings.max_missiles, c.missiles) << c.line;
    }
}

}  // namespace
}  // namespace vx
