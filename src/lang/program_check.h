#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct Robot;

enum class Severity { error, warning };

// Something worth saying about a line of an input file.
struct Diagnostic {
    int line = 0;  // in the file, from 1
    std::string text;
    std::string_view rule{};  // a short name of what is checked, such as "unreachable"
    int column = 0;           // from 1; 0 where the line's first word is meant
    int length = 0;           // of what it points at; 0 for the word at `column`
    Severity severity = Severity::warning;
    // The line's statement as it should read, when the text names the mend; empty otherwise.
    std::string fix{};
};

// What compiles but is surely a mistake in a loaded robot's program, in the order of its lines:
// GOTO or GOSUB to a label no line defines, a label defined twice, a label line with text after
// its number, a label no jump names, a number its statement cannot use (MOVE 200), lines no path
// of the program reaches, a RETURN that no GOSUB leads to.
std::vector<Diagnostic> check_program(const Robot& robot);

}  // namespace vx
