#pragma once

#include <string>
#include <vector>

#include "lang/robot.h"

namespace vx {

// Something worth saying about a line of an input file.
struct Diagnostic {
    int line = 0;  // in the file, from 1
    std::string text;
};

// What compiles but is surely a mistake in a loaded robot's program, in the order of its lines:
// GOTO or GOSUB to a label no line defines, a label defined twice, a label line with text after
// its number, a number its statement cannot use (MOVE 200), lines no path of the program reaches.
std::vector<Diagnostic> check_program(const Robot& robot);

}  // namespace vx
