#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vx {

// The help on the robot language's words: one row of a table each, as the README shows them and
// as an editor shows them when the pointer rests on a word.
enum class HelpTable { words, variables, system_variables, actions, conditions };

struct KeywordHelp {
    HelpTable table;
    // The keywords the row is about, as the compiler knows them, separated by spaces. "A=" stands
    // for an assignment to any letter, "A=", "A<" and "A>" in conditions for comparisons of any
    // variable, a single letter for that variable.
    std::string_view keywords;
    std::string_view usage;  // as written in a program, in Markdown: `SHIFT n`, `SETSHIFT n`
    std::string_view text;
};

// Every row, table by table.
std::span<const KeywordHelp> keyword_help();

// The row about a word of a statement: `condition` when it stands after IF or AND, where the
// compiler reads a condition. Nothing for a number or an unknown word.
const KeywordHelp* help_for_word(std::string_view word, bool condition);

// A table as the README has it, heading row included, each line ending in a line feed.
std::string help_table_markdown(HelpTable table);

}  // namespace vx
