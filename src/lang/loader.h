#pragma once

#include <string>
#include <string_view>

#include "lang/game.h"

namespace vx {

// Loads robot r, whose name is set: prints the listing of its source file in the robot's colour
// while compiling every line. Any error in the file ends the run with a fatal error; a file
// that cannot be read after it was opened throws FileError.
void load_robot(Game& game, int r);

// The same from the file `file_name` (a path as given, looked up as load_robot does), whatever
// the robot's name.
void load_robot_file(Game& game, int r, const std::string& file_name);

// Splits a statement into its words and compiles it into robot r's code line `line`.
void tokenize_and_compile(Game& game, int r, int line, std::string_view text);

}  // namespace vx
