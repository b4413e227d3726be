#include "lang/keyword_help.h"

#include "lang/keywords.h"
#include "support/concat.h"

namespace vx {

namespace {

using enum HelpTable;

constexpr KeywordHelp rows[] = {
    {words, "IF", "`IF c`", "the action at the end of the line runs only when condition c holds"},
    {words, "AND", "`AND c`", "one more condition after the first; a further `IF` means the same"},

    {variables, "A=", "`A=5`, `A=-20`, `A=B`",
     "set a variable; a number must lie within -9999..9999"},
    {variables, "ADD", "`ADD A B 3`", "A := B + 3"},
    {variables, "SUBTRACT", "`SUBTRACT A B C`", "A := B - C"},

    {system_variables, "D", "`D`", "the robot's heading, 0..359"},
    {system_variables, "S", "`S`", "its speed, 0..100"},
    {system_variables, "H", "`H`", "its heat"},
    {system_variables, "X Y", "`X`, `Y`", "its position, rounded to a whole number"},

    {actions, "MOVE", "`MOVE n`",
     "wanted speed, 0..100 (100 is 7 units a tick); the speed changes by 5 a tick"},
    {actions, "HEAD", "`HEAD n`",
     "wanted heading; the body turns toward it by up to 15 degrees a tick, the short way"},
    {actions, "TURN", "`TURN n`", "add n degrees to the wanted heading"},
    {actions, "STOPTURN STOPACC", "`STOPTURN`, `STOPACC`",
     "keep the present heading, or the present speed"},
    {actions, "RANDSPIN", "`RANDSPIN`", "a random wanted heading"},
    {actions, "BURN-ON BURN-OFF", "`BURN-ON`, `BURN-OFF`",
     "overburn: turns 22 degrees and changes speed by 8 a tick, but heats"},
    {actions, "SHIFT SETSHIFT", "`SHIFT n`, `SETSHIFT n`",
     "turn the turret by n degrees, or set it to n degrees from the body"},
    {actions, "KEEPSHIFT-ON KEEPSHIFT-OFF", "`KEEPSHIFT-ON`, `KEEPSHIFT-OFF`",
     "while on, the turret keeps its direction in the arena as the body turns"},
    {actions, "ANGLE", "`ANGLE n`",
     "the scans look n degrees to either side of the turret (10 at the start)"},
    {actions, "RANGE", "`RANGE n`",
     "0..1000: how far missiles fly, the laser reaches and ENEMY looks (1000 at the start)"},
    {actions, "FIRE", "`FIRE`", "launch a missile along the turret, bursting after RANGE units"},
    {actions, "SHOOT", "`SHOOT n`", "launch a missile that bursts after n units"},
    {actions, "SFIRE", "`SFIRE`",
     "launch a missile that bursts at the distance the last scan found (20..1000)"},
    {actions, "LFIRE", "`LFIRE`", "fire the laser along the turret"},
    {actions, "GOTO", "`GOTO n`",
     "continue after label n (a missing label: carry on with the next line)"},
    {actions, "GOSUB RETURN", "`GOSUB n`, `RETURN`",
     "call the subroutine at label n and come back after the call; 20 calls deep at most"},
    {actions, "DELAY", "`DELAY n`", "sit out n ticks (the robot keeps moving)"},
    {actions, "RESET", "`RESET`",
     "start the program again at line 1 with cleared variables, scan arc, range and turret"},
    {actions, "DESTRUCT", "`DESTRUCT`", "blow up"},

    {conditions, "ARMOR> ARMOR<", "`ARMOR>n`, `ARMOR<n`", "the robot's armor compared with n"},
    {conditions, "HEAT> HEAT<", "`HEAT>n`, `HEAT<n`", "its heat"},
    {conditions, "SPEED> SPEED<", "`SPEED>n`, `SPEED<n`", "its speed"},
    {conditions, "X< X> Y< Y>", "`X<n`, `X>n`, `Y<n`, `Y>n`", "its position"},
    {conditions, "A= A< A>", "`A=n`, `A<n`, `A>n`", "variable A (any letter) compared with n"},
    {conditions, "ATSPEED ATHEAD", "`ATSPEED`, `ATHEAD`",
     "it has reached the wanted speed, the wanted heading"},
    {conditions, "OVERBURN-ON OVERBURN-OFF", "`OVERBURN-ON`, `OVERBURN-OFF`",
     "overburn is on, off"},
    {conditions, "HIT", "`HIT`", "its armor changed since the last time HIT was tested"},
    {conditions, "RANDOM", "`RANDOM`", "one time in two"},
    {conditions, "NUMROBOTS> NUMROBOTS< NUMROBOTS=", "`NUMROBOTS>n`, `NUMROBOTS<n`, `NUMROBOTS=n`",
     "the number of robots still alive, itself included"},
    {conditions, "ENEMY", "`ENEMY`", "a live robot is inside the scan arc and within RANGE"},
    {conditions, "SCAN< SCAN>", "`SCAN<n`, `SCAN>n`",
     "the nearest live robot inside the scan arc, at any distance, is nearer or farther than n; "
     "with no live robot in the arc both fail"},
    {conditions, "RANGE< RANGE>", "`RANGE<n`, `RANGE>n`",
     "the nearest robot in any direction, wrecks included, is nearer or farther than n"},
};

bool names(const KeywordHelp& row, std::string_view keyword) {
    std::string_view list = row.keywords;
    while (!list.empty()) {
        const std::size_t space = list.find(' ');
        if (list.substr(0, space) == keyword) return true;
        if (space == std::string_view::npos) break;
        list.remove_prefix(space + 1);
    }
    return false;
}

const KeywordHelp* row_of(HelpTable table, std::string_view keyword) {
    for (const KeywordHelp& row : rows) {
        if (row.table == table && names(row, keyword)) return &row;
    }
    return nullptr;
}

bool is_letter(char c) {
    return c >= 'A' && c <= 'Z';
}

}  // namespace

std::span<const KeywordHelp> keyword_help() {
    return rows;
}

const KeywordHelp* help_for_word(std::string_view word, bool condition) {
    if (word == "IF" || word == "AND") return row_of(words, word);
    if (word.size() == 1) return row_of(system_variables, word);
    if (condition) {
        if (const ConditionKeyword* c = find_condition(word)) return row_of(conditions, c->text);
        const bool comparison = word.size() >= 2 && is_letter(word[0]) &&
                                (word[1] == '=' || word[1] == '<' || word[1] == '>');
        return comparison ? row_of(conditions, std::string{'A', word[1]}) : nullptr;
    }
    if (const ActionKeyword* a = find_action(word)) {
        const HelpTable table =
            a->operands == ActionOperands::destination_pair ? variables : actions;
        return row_of(table, a->text);
    }
    if (word.size() >= 2 && is_letter(word[0]) && word[1] == '=') return row_of(variables, "A=");
    return nullptr;
}

std::string help_table_markdown(HelpTable table) {
    static constexpr std::string_view headings[] = {
        "| word | meaning |", "| statement | effect |", "| variable | holds |",
        "| statement | effect |", "| condition | holds when |"};
    std::string text = concat({headings[static_cast<int>(table)], "\n|---|---|\n"});
    for (const KeywordHelp& row : rows) {
        if (row.table == table) text += concat({"| ", row.usage, " | ", row.text, " |\n"});
    }
    return text;
}

}  // namespace vx
