#include "lang/keyword_help.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "lang/keywords.h"

namespace vx {
namespace {

// The README's tables: every run of lines that start with "|".
std::vector<std::string> readme_tables() {
    std::ifstream in(VARKONIX_SOURCE_DIR "/README.md");
    std::vector<std::string> tables;
    std::string line;
    bool in_table = false;
    while (std::getline(in, line)) {
        const bool row = line.starts_with('|');
        if (row && !in_table) tables.emplace_back();
        if (row) tables.back() += line + "\n";
        in_table = row;
    }
    return tables;
}

// The help is the README's reference: each of its tables is there, row for row.
TEST(KeywordHelp, TheReadmeShowsEveryTable) {
    const std::vector<std::string> tables = readme_tables();
    for (HelpTable table : {HelpTable::words, HelpTable::variables, HelpTable::system_variables,
                            HelpTable::actions, HelpTable::conditions}) {
        const std::string expected = help_table_markdown(table);
        EXPECT_NE(std::find(tables.begin(), tables.end(), expected), tables.end())
            << "README.md should hold this table:\n"
            << expected;
    }
}

// Every keyword the compiler knows has its row, found from the word as written in a program.
TEST(KeywordHelp, EveryKeywordHasHelp) {
    for (int opcode = 1; opcode <= 26; ++opcode) {
        const ActionKeyword* action = action_of(opcode);
        ASSERT_NE(action, nullptr) << opcode;
        const KeywordHelp* help = help_for_word(action->text, false);
        ASSERT_NE(help, nullptr) << action->text;
        EXPECT_NE(help->usage.find("`" + std::string(action->text)), std::string::npos)
            << action->text;
    }
    for (int opcode = 101; opcode <= 124; ++opcode) {
        const ConditionKeyword* condition = condition_of(opcode);
        ASSERT_NE(condition, nullptr) << opcode;
        const std::string written =
            std::string(condition->text) + (condition->has_operand ? "5" : "");
        const KeywordHelp* help = help_for_word(written, true);
        ASSERT_NE(help, nullptr) << written;
        EXPECT_NE(help->usage.find("`" + std::string(condition->text)), std::string::npos)
            << written;
    }
}

TEST(KeywordHelp, AWordIsReadWhereItStands) {
    struct Case {
        const char* word;
        bool condition;
        const char* usage;  // nullptr: no help
    };
    const Case cases[] = {
        {"RANGE<500", true, "`RANGE<n`, `RANGE>n`"},
        {"RANGE", false, "`RANGE n`"},
        {"MOVEMENT", false, "`MOVE n`"},
        {"B<5", true, "`A=n`, `A<n`, `A>n`"},
        {"B=5", false, "`A=5`, `A=-20`, `A=B`"},
        {"RETURN", false, "`GOSUB n`, `RETURN`"},
        {"SUBTRACT", false, "`SUBTRACT A B C`"},
        {"AND", true, "`AND c`"},
        {"Y", false, "`X`, `Y`"},
        {"Q", false, nullptr},
        {"500", false, nullptr},
        {"FIRE", true, nullptr},
    };
    for (const Case& c : cases) {
        const KeywordHelp* help = help_for_word(c.word, c.condition);
        if (c.usage == nullptr) {
            EXPECT_EQ(help, nullptr) << c.word;
        } else {
            ASSERT_NE(help, nullptr) << c.word;
            EXPECT_EQ(help->usage, c.usage) << c.word;
        }
    }
}

}  // namespace
}  // namespace vx
