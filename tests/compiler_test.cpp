#include "lang/compiler.h"

#include <gtest/gtest.h>

#include <vector>

#include "fakes/fakes.h"
#include "lang/loader.h"
#include "platform/run_end.h"

namespace vx {
namespace {

// A statement line as the loader hands it over (upper-cased), and either the words it compiles
// to from word 1 (the rest 0) or the message of the fatal error it raises.
struct Case {
    std::string_view line;
    std::vector<int> words;
    std::string_view error = {};
};

constexpr std::string_view spacing = "Duplicate spacing between identifiers.";
constexpr std::string_view out_of_range =
    "Variable declaration exceeds valid range of -9999 to 9999.";

const Case cases[] = {
    // Worked encodings.
    {"MOVE 50", {1, 50}},
    {"FIRE", {5}},
    {"GOTO 10", {11, 10}},
    {"IF X<500 TURN 90", {104, 500, 2, 90}},
    {"IF ENEMY AND RANGE<A FIRE", {114, 115, 10001, 5}},
    {"IF B=3 GOSUB C", {202, 3, 18, 10003}},
    {"A=-20", {-1, -20}},
    {"ADD B B 1", {25, 66, 10002, 1}},

    // Every condition keyword, in chains.
    {"IF ARMOR>1 AND ARMOR<2 AND X>3 AND Y>4 AND Y<5 FIRE",
     {101, 1, 102, 2, 106, 3, 107, 4, 105, 5, 5}},
    {"IF SPEED<1 AND SPEED>2 AND HEAT<3 AND HEAT>4 AND RANGE>5 FIRE",
     {108, 1, 109, 2, 112, 3, 113, 4, 116, 5, 5}},
    {"IF SCAN<1 AND SCAN>2 AND NUMROBOTS>3 AND NUMROBOTS<4 AND NUMROBOTS=5 FIRE",
     {117, 1, 118, 2, 119, 3, 120, 4, 121, 5, 5}},
    {"IF RANDOM AND OVERBURN-ON AND OVERBURN-OFF AND HIT AND ATSPEED AND ATHEAD FIRE",
     {103, 110, 111, 122, 123, 124, 5}},
    {"IF Z>C AND A<-3 AND S<5 AND X=7 FIRE", {286, 10003, 231, -3, 249, 5, 224, 7, 5}},
    {"IF X<5 IF Y<5 FIRE", {104, 5, 105, 5, 5}},

    // Every action keyword.
    {"TURN -90", {2, -90}},
    {"HEAD 180", {3, 180}},
    {"DESTRUCT", {4}},
    {"BURN-ON", {6}},
    {"BURN-OFF", {7}},
    {"SHIFT 45", {8, 45}},
    {"RANGE 500", {9, 500}},
    {"ANGLE 20", {10, 20}},
    {"DELAY 3", {12, 3}},
    {"SHOOT 300", {13, 300}},
    {"SFIRE", {14}},
    {"SETSHIFT 90", {15, 90}},
    {"RANDSPIN", {16}},
    {"LFIRE", {17}},
    {"RETURN", {19}},
    {"KEEPSHIFT-ON", {20}},
    {"KEEPSHIFT-OFF", {21}},
    {"RESET", {22}},
    {"STOPTURN", {23}},
    {"STOPACC", {24}},
    {"SUBTRACT A 5 B", {26, 65, 5, 10002}},

    // Keywords match by their first characters, in table order.
    {"MOVEMENT 5", {1, 5}},
    {"IF HITX FIRE", {122, 5}},
    {"IF RANGE<500 FIRE", {115, 500, 5}},
    {"FIRE=3", {5}},

    // Operands.
    {"MOVE 5 10", {1, 5}},
    {"MOVE AB", {1, 0}},
    {"MOVE -5", {1, -5}},
    {"MOVE $10", {1, 16}},
    {"MOVE 70000", {1, 4464}},
    {"MOVE 10003", {1, 10003}},
    {"MOVE 40000", {1, -25536}},
    {"MOVE 00000000000000123", {1, 1}},  // a word is cut to 15 characters
    {"IF ARMOR> FIRE", {101, 0, 5}},
    {"IF ARMOR>A5 FIRE", {101, 0, 5}},

    // Assignments.
    {"A=", {-1, 0}},
    {"A=9999", {-1, 9999}},
    {"A=-9999", {-1, -9999}},
    {"Z=$FF", {-26, 255}},
    {"C=D", {-3, 10004}},
    {"C=X", {-3, 10024}},
    {"C=AB", {-3, 0}},
    {"A=10000", {}, out_of_range},
    {"A=-10000", {}, out_of_range},
    {"A=65536", {}, out_of_range},
    {"A=$2710", {}, out_of_range},
    {"A=-$2710", {}, out_of_range},
    {"A=$270F", {-1, 9999}},
    {"A=-000000009999", {-1, -9999}},
    {"A=99999X", {-1, 0}},  // no integer text: 0
    // Overflow of the conversion does not bring a written value back into range.
    {"A=99999999999", {}, out_of_range},
    {"A=2147483648", {}, out_of_range},
    {"A=-2147483649", {}, out_of_range},
    {"A=$100000005", {}, out_of_range},
    {"A=$FFFFFFFF", {}, out_of_range},
    {"A=-$FFFFFFFF", {}, out_of_range},
    // Other operands keep their conversion.
    {"MOVE 99999999999", {1, 0}},
    {"MOVE $100000005", {1, 5}},
    {"MOVE $FFFFFFFF", {1, -1}},
    {"S=5", {}, "Reserved word \"S\""},
    {"X=5", {}, "Reserved word \"X\""},
    {"H=D", {}, "Reserved word \"H\""},

    // ADD and SUBTRACT: the destination is its token's first character.
    {"ADD S 1 2", {25, 83, 1, 2}},
    {"ADD AB 1 2", {25, 65, 1, 2}},
    {"ADD A", {25, 65, 0, 0}},
    {"ADD", {}, spacing},
    {"ADD  A 1 2", {}, spacing},
    {"ADD 5 A B", {}, "Unknown identifier \"5\"."},
    {"IF A=1 AND B=1 AND C=1 AND D=1 ADD E F G",
     {201, 1, 202, 1, 203, 1, 204, 1, 25, 69, 10006, 10007}},
    // No room for its four words: the action is dropped, as when the line is full.
    {"IF A=1 AND B=1 AND C=1 AND D=1 AND RANDOM ADD E F G", {201, 1, 202, 1, 203, 1, 204, 1, 103}},
    // Its last operand would be word 16 of the line, which the line does not keep.
    {"IF RANDOM AND RANDOM AND RANDOM AND RANDOM AND RANDOM AND RANDOM ADD A B C",
     {103, 103, 103, 103, 103, 103, 25, 65, 10002, 0}},

    // Filling the line.
    {"IF A=1 AND B=2 AND C=3 AND D=4 AND E=5 AND F=6 FIRE",
     {201, 1, 202, 2, 203, 3, 204, 4, 205, 5, 206, 6}},
    {"IF A=1 AND B=2 AND C=3 AND D=4 AND E=5 AND F=6", {}, spacing},
    {"IF A=1 AND B=2 AND C=3 AND D=4 AND E=5 MOVE 5",
     {201, 1, 202, 2, 203, 3, 204, 4, 205, 5, 1, 5}},
    {"IF RANDOM AND RANDOM AND RANDOM AND RANDOM AND RANDOM AND RANDOM AND RANDOM", {}, spacing},
    {"IF RANDOM AND RANDOM AND RANDOM AND RANDOM AND RANDOM AND RANDOM AND RANDOM FIRE",
     {103, 103, 103, 103, 103, 103, 103}},

    // Errors.
    {"IF X<5", {}, spacing},
    {"IF", {}, spacing},
    {"IF  ENEMY FIRE", {}, spacing},
    {"MOVE", {}, spacing},
    {"MOVE  5", {}, spacing},
    {"MOVE\t5", {}, spacing},
    {"AND MOVE 5", {}, "Unknown identifier \"AND\"."},
    {"XYZZY", {}, "Unknown identifier \"XYZZY\"."},
    {"5=3", {}, "Unknown identifier \"5=3\"."},
    {"IF FOO FIRE", {}, "Unknown identifier \"FOO\"."},
    {"IF A?3 FIRE", {}, "Unknown identifier \"A?3\"."},
    {"IF ENEMY FOO", {}, "Unknown identifier \"FOO\"."},
};

TEST(Compiler, Statements) {
    constexpr int line = 5;
    for (const Case& c : cases) {
        fake::World w;
        std::string error;
        try {
            tokenize_and_compile(w.game, 2, line, c.line);
        } catch (const RunEnd& end) {
            EXPECT_EQ(end.status(), 1) << c.line;
            error = w.console.text();
        }
        if (!c.error.empty()) {
            EXPECT_EQ(error, std::string("\n").append(c.error).append("\n\n")) << c.line;
            continue;
        }
        EXPECT_EQ(error, "") << c.line;
        const Robot& robot = w.game.robot(2);
        std::vector<int> words;
        for (int i = 1; i <= words_per_line; ++i)
            words.push_back(robot.code[line][i]);
        std::vector<int> expected = c.words;
        expected.resize(words_per_line, 0);
        EXPECT_EQ(words, expected) << c.line;
        // Nothing outside the line is touched.
        EXPECT_EQ(robot.code[line][0], 0) << c.line;
        for (int i = 0; i <= words_per_line; ++i) {
            EXPECT_EQ(robot.code[line - 1][i], 0) << c.line;
            EXPECT_EQ(robot.code[line + 1][i], 0) << c.line;
        }
    }
}

TEST(Compiler, WritesNothingBeyondTheLastLine) {
    fake::World w;
    Tokens tokens{};
    tokens[1] = "FIRE";
    compile_statement(w.game, 1, max_code_lines + 1, 1, 1, tokens);
    compile_statement(w.game, 1, 0, 1, 1, tokens);
    for (const CodeLine& line : w.game.robot(1).code) {
        for (std::int16_t word : line.words)
            EXPECT_EQ(word, 0);
    }
    compile_statement(w.game, 1, max_code_lines, 1, 1, tokens);
    EXPECT_EQ(w.game.robot(1).code[max_code_lines][1], 5);
}

}  // namespace
}  // namespace vx
