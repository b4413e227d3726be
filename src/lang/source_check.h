#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lang/program_check.h"

namespace vx {

// Where a label's number is written: on its label line, or after a GOTO or GOSUB.
struct LabelPlace {
    std::int16_t label = 0;
    int line = 0;    // in the file, from 1
    int column = 0;  // from 1
    int length = 0;
};

// Everything said about a robot's source file, and where its labels are.
struct SourceCheck {
    // Every error (each statement the game would refuse, not just the first) and every warning,
    // by line and column.
    std::vector<Diagnostic> diagnostics;
    std::vector<LabelPlace> definitions;  // the label lines, in order
    std::vector<LabelPlace> uses;         // GOTO and GOSUB naming a label by its number
    int variable_jump_line = 0;           // the first GOTO or GOSUB naming a variable, or 0
};

// Checks the lines of a robot's source file as written (not cut to 255 characters: the check
// cuts them as the loader does, and says so). Beyond the errors, it
// warns of every line the game reads otherwise than it looks: text where a number goes, which
// reads as 0 (MOVE 50;, A=B+1, SHIFT 10.5, IF A<>B); a number that wraps to 16 bits; an operand
// of ADD or SUBTRACT that is missing; words after the action, which are never read (FIRE IF
// ENEMY fires every time); a number that is the word of a variable; a label number that wraps or
// that makes the line a statement; a keyword with letters the game does not read (SHIFTT is
// SHIFT); a line longer than the game reads; and what check_program finds.
SourceCheck check_source(const std::vector<std::string>& lines);

// The warning for line `line` of a file, `length` characters long, which the game cuts to 255.
Diagnostic cut_line_warning(int line, std::size_t length);

}  // namespace vx
