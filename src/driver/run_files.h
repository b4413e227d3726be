#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vx {

struct Game;

// An output a command line names: the option and its file. No option and "-": the program's own
// text on standard output.
struct NamedOutput {
    std::string option;
    std::string path;
    bool dash_is_standard_output = false;  // "-" means standard output for this option
};

// The usage error of an output that would overwrite the configuration, a robot file of the
// run or another of `outputs`; none when each has a place of its own. Asked once the
// configuration is read, before any output is opened.
// `robot_files` are robot files the run reads besides the configuration's (a league's pool).
std::optional<std::string> output_clash(const Game& game, const std::vector<NamedOutput>& outputs,
                                        const std::vector<std::string>& robot_files = {});

}  // namespace vx
