#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lang/compiler.h"

namespace vx {

struct Game;

enum class SourceLine { comment, label, ignored, statement };

// What a line of a robot's file is, decided on the line upper-cased and trimmed.
SourceLine classify_source_line(std::string_view text);

// Word 1 of a label line (upper-cased and trimmed): its number plus the marker offset, kept to
// 16 bits.
std::int16_t label_word(std::string_view text);

// Where robot file `file_name` of the configuration is read from: the current folder (its name
// in any case), or when it has no such file, the configuration's folder.
std::string robot_file_path(const Game& game, const std::string& file_name);

// For robot file `file_name` not found: a hint when its robot line already ends in .VX (the
// file name adds it again), or nothing.
std::string doubled_extension_hint(std::string_view file_name);

// Loads robot r, whose name is set: prints the listing of its source file in the robot's colour
// while compiling every line. Any error in the file ends the run with a fatal error; a file
// that cannot be read after it was opened throws FileError.
void load_robot(Game& game, int r);

// The same from the file `file_name` (a path as given, looked up as load_robot does), whatever
// the robot's name.
void load_robot_file(Game& game, int r, const std::string& file_name);

// The same from `text`, a source held in memory (a submission), named `file_name` in messages.
void load_robot_text(Game& game, int r, const std::string& file_name, std::string_view text);

// Splits a statement into its words and compiles it into robot r's code line `line`.
void tokenize_and_compile(Game& game, int r, int line, std::string_view text);

// The words of a statement as the compiler gets them, from its trimmed text: split at every
// space (two in a row leave an empty word), each cut to 15 characters, at most 15 of them.
Tokens split_statement(std::string_view text);

}  // namespace vx
