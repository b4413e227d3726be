#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "lang/program_check.h"

namespace vx {

// What is surely a mistake in the option lines of a configuration, by line: an option line that
// matches no option, a value that reads as 0 only because of a trailing space or a stray
// character, a value that wraps or that the game replaces.
std::vector<Diagnostic> check_option_lines(const std::vector<std::string>& lines);

// A configuration's own diagnostics (its option lines, robots beyond the sixth, too few robots,
// a robot whose file cannot be read, a line longer than the reader reads) and the robot files
// it names, as found; `lines` as written, uncut. Robot files are
// looked up in each of `folders` in turn ("" is the current folder), as the game looks in the
// current folder and then in the configuration's; with no folders (a configuration that is no
// file yet), they are not looked for.
struct ConfigurationCheck {
    std::vector<Diagnostic> diagnostics;
    std::vector<std::string> robot_files;
};
ConfigurationCheck check_configuration(const std::vector<std::string>& lines,
                                       const std::vector<std::string>& folders);

// The file name each robot line of a configuration asks for ("Sniper.VX"), whether it exists
// or not, in the order of the lines.
std::vector<std::string> named_robot_files(const std::vector<std::string>& lines);

// Whether --check reads a file as a robot's source: its name ends in .VX, in any case. Anything
// else is a configuration.
bool is_robot_file(std::string_view name);

// --check FILE...: every error and warning of each robot file and configuration (and of the
// robot files a configuration names, each once) as "FILE:LINE:COLUMN: error|warning: TEXT" on
// `out`, COLUMN counted in characters as editors count them (é is one). Returns 1 when there was
// any error, a file that cannot be read included, and 0 otherwise.
int run_check_command(const std::vector<std::string>& files, std::ostream& out);

}  // namespace vx
